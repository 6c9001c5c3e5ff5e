// The Z: view of the file system that the layer gives the program, as Wine gives it: program
// paths taken apart by Windows' rules onto the Linux tree and the drives of a Wine prefix, and
// the folder word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/linux/path_map.h"
#include "platform/linux/short_names.h"
#include "platform/linux/transcode.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/platform_texts.h"
#include "support/temp_tree.h"
#include "support/utf8.h"

namespace {

using Testing::Utf8;

// The file system path of a program path, or the error for which it names nothing.
struct Mapped {
    std::optional<std::string> path;
    DWORD error;
    bool operator==(const Mapped&) const = default;
};

void PrintTo(const Mapped& mapped, std::ostream* os) { *os << mapped.path.value_or("(none)") << " error " << mapped.error; }

std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

Mapped MappedOf(const std::string& programPath) {
    Sys::SetLastError(0);
    std::optional<std::string> path = Linux::FileSystemPath(programPath);
    return {std::move(path), path ? 0 : Sys::GetLastError()};
}

TEST(LinuxPaths, ProgramPathsMapToTheFileSystemByWindowsRulesWithZAsTheRoot) {
    const Testing::CurrentFolderGuard inTmp("/tmp");
    const struct {
        std::string program;
        Mapped mapped;
    } cases[] = {
        {"Z:\\tmp\\x", {"/tmp/x", 0}},
        {"z:\\tmp", {"/tmp", 0}},
        {"Z:\\", {"/", 0}},
        {"Z:", {"/tmp", 0}},  // the current folder of drive Z:
        {"\\tmp\\x", {"/tmp/x", 0}},
        {"x", {"/tmp/x", 0}},
        {"..\\x", {"/x", 0}},
        {"Z:/tmp//.\\x\\", {"/tmp/x", 0}},
        {"Z:\\tmp\\..\\..\\..\\x", {"/x", 0}},
        {"C:\\tmp", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"Z:\\no such folder\\x", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"Z:\\tmp\\a\"b\\x", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\a|b", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\a?b\\x", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\tab\tx", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\" + std::string(257, 'x'), {"/" + std::string(257, 'x'), 0}},
        {"Z:\\" + std::string(258, 'x'), {std::nullopt, ERROR_FILENAME_EXCED_RANGE}},
        // The limit counts the program's bytes, one a letter, not the twice as many of UTF-8.
        {"Z:\\" + std::string(257, 'я'), {"/" + Repeated(Utf8(u8"я"), 257), 0}},
        {"Z:\\" + std::string(258, 'я'), {std::nullopt, ERROR_FILENAME_EXCED_RANGE}},
    };
    for (const auto& c : cases) EXPECT_EQ(MappedOf(c.program), c.mapped) << c.program;
}

TEST(LinuxPaths, AFolderWordWithSlashesReadsAsUnderWineAndAnyWordInCodePage1251) {
    const struct {
        std::string word;
        const char* path;
    } cases[] = {
        {"/tmp/x", "Z:\\tmp\\x"},
        {"/", "Z:\\"},
        {"a/b", "a/b"},
        {"history", "history"},
        {"Z:\\tmp", "Z:\\tmp"},
        {Utf8(u8"/tmp/Трейдер/MetaTrader 4"), "Z:\\tmp\\Трейдер\\MetaTrader 4"},
        {Utf8(u8"Z:\\tmp\\Трейдер"), "Z:\\tmp\\Трейдер"},
        {Utf8(u8"Открытие-Демо"), "Открытие-Демо"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sys::FolderWordToPath(c.word.c_str()), c.path) << c.word;
}

// A prefix as Wine makes it, with a terminal in a user's folder, the current folder.
class LinuxPrefixPathsTest : public testing::Test {
protected:
    LinuxPrefixPathsTest() {
        tree_.MakeFolder("prefix\\dosdevices");
        tree_.MakeFolder("prefix\\drive_c\\users\\me\\Term\\history");
        std::filesystem::create_directory_symlink("../drive_c", tree_.Native("prefix\\dosdevices\\c:"));
        std::filesystem::create_directory_symlink("/", tree_.Native("prefix\\dosdevices\\z:"));
        inUserFolder_.emplace(tree_.Native("prefix\\drive_c\\users\\me"));
    }

    std::string DriveC(const std::string& below = "") const {
        return std::filesystem::canonical(tree_.Native("prefix\\drive_c")).string() + below;
    }

    Testing::TempTree tree_;
    std::optional<Testing::CurrentFolderGuard> inUserFolder_;
};

// The drives are the prefix's, and a path without one is on the current folder's drive, C:, as
// Windows takes it: from the drive's root, or from the current folder, never above the root.
TEST_F(LinuxPrefixPathsTest, DriveLettersAreTheDrivesOfThePrefixHoldingTheCurrentFolder) {
    const struct {
        std::string program;
        Mapped mapped;
    } cases[] = {
        {"C:\\users\\me\\Term", {DriveC("/users/me/Term"), 0}},
        {"c:/USERS/Me/term\\HISTORY", {DriveC("/users/me/Term/history"), 0}},
        {"C:\\", {DriveC(), 0}},
        {"C:", {DriveC("/users/me"), 0}},
        {"C:Term", {DriveC("/users/me/Term"), 0}},
        {"Term", {DriveC("/users/me/Term"), 0}},
        {"\\users", {DriveC("/users"), 0}},
        {"..\\..\\..\\..\\users", {DriveC("/users"), 0}},
        {"C:\\..\\..", {DriveC(), 0}},
        {"Z:\\tmp", {"/tmp", 0}},
        {"Z:tmp", {"/tmp", 0}},
        {"D:\\Term", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"C:\\users\\nobody\\Term", {std::nullopt, ERROR_PATH_NOT_FOUND}},
    };
    for (const auto& c : cases) EXPECT_EQ(MappedOf(c.program), c.mapped) << c.program;
}

// As the Windows program under Wine writes them: inside the prefix with C:, elsewhere with Z:.
TEST_F(LinuxPrefixPathsTest, APathInThePrefixIsWrittenWithItsDriveLetter) {
    EXPECT_EQ(Linux::ProgramPath(DriveC("/users/me/Term")), "C:\\users\\me\\Term");
    EXPECT_EQ(Linux::ProgramPath(DriveC()), "C:\\");
    EXPECT_EQ(Linux::ProgramPath(tree_.Native("prefix").string()), "Z:" + tree_.Path("prefix").substr(2));
    EXPECT_EQ(Sys::FolderWordToPath(tree_.Native("prefix\\drive_c\\users\\me").c_str()), "C:\\users\\me");
    EXPECT_EQ(Sys::FolderWordToPath("C:\\users\\me"), "C:\\users\\me") << "a Windows word is kept as typed";
    // A path that climbs is written from the Linux root, where its names climb as they stand.
    std::string climbing = DriveC("/users/..");
    std::replace(climbing.begin(), climbing.end(), '/', '\\');
    EXPECT_EQ(Linux::ProgramPath(DriveC("/users/..")), "Z:" + climbing);
}

// As the exe under Wine, which takes the word's UTF-16 form to the folder: a Windows word with
// letters code page 1251 lacks names its folder by their short names; one that names nothing stays
// as the code page spells it.
TEST(LinuxPaths, AWindowsWordOutsideCodePage1251ReachesItsFolderByShortNames) {
    const Testing::TempTree tree;
    const std::u16string name = u"\u4E2D\u6587-Demo";
    std::filesystem::create_directories(tree.Native() / std::filesystem::path(name) / "history");
    const std::string shortName = Linux::NarrowName(name);
    const std::string inUtf8 = Linux::Utf8FromUtf16(name);
    EXPECT_EQ(Sys::FolderWordToPath((tree.Path() + "\\" + inUtf8 + "\\History").c_str()),
              tree.Path() + "\\" + shortName + "\\History");
    EXPECT_EQ(Sys::FolderWordToPath((tree.Path() + "\\" + inUtf8 + "-Missing").c_str()),
              tree.Path() + "\\?\?-Demo-Missing");
    const Testing::CurrentFolderGuard inTree(tree.Native());
    EXPECT_EQ(Sys::FolderWordToPath(inUtf8.c_str()), shortName);
}

TEST(LinuxPaths, AnotherDriveDoesNotExist) {
    Sys::SetLastError(0);
    EXPECT_EQ(Sys::CreateFileA("C:\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Sys::GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Testing::SearchError("C:\\*"), ERROR_PATH_NOT_FOUND);
}

}  // namespace
