// The Z: view of the file system that the layer gives the program, as Wine gives it: program
// paths taken apart by Windows' rules onto the Linux tree, the folder word, and the current
// folder on drive Z:.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/linux/path_map.h"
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

TEST(LinuxPaths, TheCurrentFolderIsShownOnDriveZ) {
    const Testing::CurrentFolderGuard inTmp("/tmp");
    char buffer[260] = {};
    EXPECT_EQ(Sys::GetCurrentDirectoryA(260, buffer), 6u);
    EXPECT_STREQ(buffer, "Z:\\tmp");
}

std::string CurrentFolder() {
    char buffer[260] = {};
    return Sys::GetCurrentDirectoryA(260, buffer) != 0 ? buffer : "(failed)";
}

TEST(LinuxPaths, ACyrillicCurrentFolderIsShownInCodePage1251) {
    const Testing::TempTree tree;
    std::filesystem::create_directory(tree.Native() / std::filesystem::path(u8"Трейдер"));
    const Testing::CurrentFolderGuard inside(tree.Native() / std::filesystem::path(u8"Трейдер"));
    EXPECT_EQ(CurrentFolder(), tree.Path() + "\\Трейдер");
}

// Wine cannot start a program in a folder whose path leaves no room for a name within MAX_PATH;
// it starts it in the Windows folder instead.
TEST(LinuxPaths, ACurrentFolderLongerThan258BytesIsTheWindowsFolder) {
    const Testing::TempTree tree;
    const std::size_t rest = 258 - tree.Path().size() - 3;
    const std::string fits = "a\\" + std::string(rest, 'b');
    tree.MakeFolder(fits + "\\c");
    {
        const Testing::CurrentFolderGuard inside(tree.Native(fits));
        EXPECT_EQ(CurrentFolder().size(), 258u);
    }
    const Testing::CurrentFolderGuard inside(tree.Native(fits + "\\c"));
    EXPECT_EQ(CurrentFolder(), "C:\\windows");
}

TEST(LinuxPaths, AnotherDriveDoesNotExist) {
    Sys::SetLastError(0);
    EXPECT_EQ(Sys::CreateFileA("C:\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Sys::GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Testing::SearchError("C:\\*"), ERROR_PATH_NOT_FOUND);
}

}  // namespace
