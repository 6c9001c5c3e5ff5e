// What the layer tells of an open file: its final path, through a symbolic link too, as Wine
// writes it, whether it is a mount point, and what a name that is no file stands for, without
// ever waiting on it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/linux/bind_mount.h"
#include "support/temp_tree.h"

namespace {

HANDLE OpenForReading(const std::string& path) {
    return Sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Wine does the same, but a Windows program under Wine can make no symbolic link to show it.
TEST(LinuxFiles, AFileOpenedThroughASymbolicLinkHasItsTargetsFinalPath) {
    const Testing::TempTree tree;
    tree.MakeFile("target.txt", "abc");
    std::filesystem::create_symlink(tree.Native("target.txt"), tree.Native("link.sel"));
    const HANDLE file = OpenForReading(tree.Path("link.sel"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char path[MAX_PATH] = {};
    const DWORD length = Sys::GetFinalPathNameByHandleA(file, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    Sys::CloseHandle(file);
    EXPECT_EQ(std::string(path, length), "\\\\?\\" + tree.Path("target.txt"));
}

std::string FinalPath(const std::string& path) {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return "(not opened)";
    char finalPath[MAX_PATH] = {};
    const DWORD length = Sys::GetFinalPathNameByHandleA(file, finalPath, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    WCHAR wide[MAX_PATH] = {};
    const DWORD wideLength = Sys::GetFinalPathNameByHandleW(file, wide, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    Sys::CloseHandle(file);
    const std::string text(finalPath, length);
    EXPECT_EQ(std::basic_string<WCHAR>(wide, wideLength), std::basic_string<WCHAR>(text.begin(), text.end()));
    return text;
}

// Wine 8.0, measured through links: the final path is collapsed as a whole path is, each folder
// without one trailing dot, the last name without its trailing dots and spaces; inside a prefix
// it is on the prefix's drive.
TEST(LinuxFiles, TheFinalPathIsCollapsedAndOnTheDriveWineGivesIt) {
    const Testing::TempTree tree;
    for (const char* folder : {"Demo.", "x..\\y. ", "prefix\\drive_c\\users\\me"}) tree.MakeFolder(folder);
    tree.MakeFile("Demo.\\symbols.sel", "");
    tree.MakeFile("x..\\y. \\symbols.sel.", "");
    tree.MakeFile("prefix\\drive_c\\users\\me\\symbols.sel", "");
    std::filesystem::create_symlink(tree.Native("Demo.\\symbols.sel"), tree.Native("demo.sel"));
    std::filesystem::create_symlink(tree.Native("x..\\y. \\symbols.sel."), tree.Native("dots.sel"));
    EXPECT_EQ(FinalPath(tree.Path("demo.sel")), "\\\\?\\" + tree.Path("Demo\\symbols.sel"));
    EXPECT_EQ(FinalPath(tree.Path("dots.sel")), "\\\\?\\" + tree.Path("x.\\y. \\symbols.sel"));
    const Testing::CurrentFolderGuard inPrefix(tree.Native("prefix\\drive_c"));
    EXPECT_EQ(FinalPath("C:\\users\\me\\symbols.sel"), "\\\\?\\C:\\users\\me\\symbols.sel");
}

// What a look-up (no access) and an open to read find at a name, as the exe sees them under Wine
// 8.0: a FIFO and a device are a pipe and a character device to a look-up and never read.
struct NameCase {
    const char* name;
    std::function<void(const Testing::TempTree&)> make;  // makes "name" in the tree
    DWORD flags;
    DWORD lookUpError;  // 0 when the look-up opens it
    DWORD type;
    DWORD attributes;
    DWORD tag;
    const char* finalName;  // the entry of the tree its final path is; empty for one outside it
    DWORD readError;        // 0 when an open to read it opens it
};

void PrintTo(const NameCase& nameCase, std::ostream* os) { *os << nameCase.name; }

class NameKindTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameKindTest, IsToldWithoutWaiting) {
    const NameCase& c = GetParam();
    const Testing::TempTree tree;
    tree.MakeFile("target.txt", "abc");
    tree.MakeFolder("folder");
    c.make(tree);
    const std::string path = tree.Path("name");
    Sys::SetLastError(0);
    const HANDLE lookUp = Sys::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, c.flags, nullptr);
    if (c.lookUpError != 0) {
        EXPECT_EQ(lookUp, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Sys::GetLastError(), c.lookUpError);
    } else {
        ASSERT_NE(lookUp, INVALID_HANDLE_VALUE) << Sys::GetLastError();
        EXPECT_EQ(Sys::GetFileType(lookUp), c.type);
        BY_HANDLE_FILE_INFORMATION information{};
        FILE_ATTRIBUTE_TAG_INFO tag{};
        EXPECT_TRUE(Sys::GetFileInformationByHandle(lookUp, &information));
        EXPECT_TRUE(Sys::GetFileInformationByHandleEx(lookUp, FileAttributeTagInfo, &tag, sizeof tag));
        EXPECT_EQ(information.dwFileAttributes, c.attributes);
        EXPECT_EQ(tag.ReparseTag, c.tag);
        char finalPath[MAX_PATH] = {};
        const DWORD length =
            Sys::GetFinalPathNameByHandleA(lookUp, finalPath, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (*c.finalName) {
            EXPECT_EQ(std::string(finalPath, length), "\\\\?\\" + tree.Path(c.finalName));
        }
        Sys::CloseHandle(lookUp);
    }
    Sys::SetLastError(0);
    const HANDLE reader = Sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           c.flags, nullptr);
    if (reader != INVALID_HANDLE_VALUE) Sys::CloseHandle(reader);
    EXPECT_EQ(reader == INVALID_HANDLE_VALUE ? Sys::GetLastError() : 0, c.readError);
}

void LinkTo(const Testing::TempTree& tree, const std::filesystem::path& target) {
    std::filesystem::create_symlink(target, tree.Native("name"));
}

void MakeFifo(const Testing::TempTree& tree, const char* name) { ASSERT_EQ(::mkfifo(tree.Native(name).c_str(), 0644), 0); }

constexpr DWORD kItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

INSTANTIATE_TEST_SUITE_P(
    LinuxFiles, NameKindTest,
    testing::Values(
        NameCase{"AFile", [](const auto& tree) { tree.MakeFile("name", "x"); }, kItself, 0, FILE_TYPE_DISK,
                 FILE_ATTRIBUTE_NORMAL, 0, "name", 0},
        NameCase{"ALinkFollowed", [](const auto& tree) { LinkTo(tree, tree.Native("target.txt")); },
                 FILE_ATTRIBUTE_NORMAL, 0, FILE_TYPE_DISK, FILE_ATTRIBUTE_NORMAL, 0, "target.txt", 0},
        NameCase{"ALinkItself", [](const auto& tree) { LinkTo(tree, tree.Native("target.txt")); }, kItself, 0,
                 FILE_TYPE_DISK, FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, "name", 0},
        NameCase{"ADanglingLinkFollowed", [](const auto& tree) { LinkTo(tree, tree.Native("missing")); },
                 FILE_ATTRIBUTE_NORMAL, ERROR_FILE_NOT_FOUND, 0, 0, 0, "", ERROR_FILE_NOT_FOUND},
        NameCase{"ADanglingLinkItself", [](const auto& tree) { LinkTo(tree, tree.Native("missing")); }, kItself, 0,
                 FILE_TYPE_DISK, FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, "name", 0},
        NameCase{"AFolderWithBackupSemantics", [](const auto& tree) { tree.MakeFolder("name"); }, kItself, 0,
                 FILE_TYPE_DISK, FILE_ATTRIBUTE_DIRECTORY, 0, "name", 0},
        NameCase{"AFolderAsAFile", [](const auto& tree) { tree.MakeFolder("name"); }, FILE_ATTRIBUTE_NORMAL,
                 ERROR_ACCESS_DENIED, 0, 0, 0, "", ERROR_ACCESS_DENIED},
        NameCase{"AFifo", [](const auto& tree) { MakeFifo(tree, "name"); }, kItself, 0, FILE_TYPE_PIPE,
                 FILE_ATTRIBUTE_NORMAL, 0, "name", ERROR_ACCESS_DENIED},
        NameCase{"ALinkToAFifo",
                 [](const auto& tree) {
                     MakeFifo(tree, "fifo");
                     LinkTo(tree, tree.Native("fifo"));
                 },
                 FILE_ATTRIBUTE_NORMAL, 0, FILE_TYPE_PIPE, FILE_ATTRIBUTE_NORMAL, 0, "fifo", ERROR_ACCESS_DENIED},
        NameCase{"ALinkToADevice", [](const auto& tree) { LinkTo(tree, "/dev/zero"); }, FILE_ATTRIBUTE_NORMAL, 0,
                 FILE_TYPE_CHAR, FILE_ATTRIBUTE_NORMAL, 0, "", ERROR_ACCESS_DENIED}),
    [](const testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

struct MountCase {
    const char* name;
    const char* source;  // what is bound onto target, none for no mount
    const char* target;
    const char* opened;  // link.sel is a symbolic link to symbols.sel
    DWORD attributes;
};

void PrintTo(const MountCase& mountCase, std::ostream* os) { *os << mountCase.name; }

class MountPointTest : public testing::TestWithParam<MountCase> {};

// A mount point is a reparse point tagged as one, as on Windows, and a file opened through a link
// shows its target's; a file in a folder that is itself mounted is a plain file of that folder.
TEST_P(MountPointTest, ShowsInTheAttributes) {
    const MountCase& mountCase = GetParam();
    const Testing::TempTree tree;
    tree.MakeFile("notes.txt", "the user's notes\n");
    tree.MakeFile("symbols.sel", "");
    tree.MakeFolder("real");
    tree.MakeFile("real\\symbols.sel", "");
    tree.MakeFolder("seen");
    std::filesystem::create_symlink(tree.Native("symbols.sel"), tree.Native("link.sel"));
    std::optional<Testing::BindMount> mount;
    if (*mountCase.source) {
        mount.emplace(tree.Native(mountCase.source), tree.Native(mountCase.target));
        if (!mount->Refusal().empty()) GTEST_SKIP() << mount->Refusal();
    }

    const HANDLE file = OpenForReading(tree.Path(mountCase.opened));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO basic{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool told = Sys::GetFileInformationByHandle(file, &information) &&
                      Sys::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
                      Sys::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag);
    Sys::CloseHandle(file);
    ASSERT_TRUE(told);
    EXPECT_EQ(information.dwFileAttributes, mountCase.attributes);
    EXPECT_EQ(basic.FileAttributes, mountCase.attributes);
    EXPECT_EQ(tag.FileAttributes, mountCase.attributes);
    EXPECT_EQ(tag.ReparseTag, mountCase.attributes == FILE_ATTRIBUTE_REPARSE_POINT ? IO_REPARSE_TAG_MOUNT_POINT : 0);
}

INSTANTIATE_TEST_SUITE_P(
    LinuxFiles, MountPointTest,
    testing::Values(MountCase{"APlainFile", "", "", "symbols.sel", FILE_ATTRIBUTE_NORMAL},
                    MountCase{"AFileBoundOntoIt", "notes.txt", "symbols.sel", "symbols.sel", FILE_ATTRIBUTE_REPARSE_POINT},
                    MountCase{"ALinkToABoundFile", "notes.txt", "symbols.sel", "link.sel", FILE_ATTRIBUTE_REPARSE_POINT},
                    MountCase{"AFileInABoundFolder", "real", "seen", "seen\\symbols.sel", FILE_ATTRIBUTE_NORMAL}),
    [](const testing::TestParamInfo<MountCase>& param) { return std::string(param.param.name); });

}  // namespace
