// What the layer tells of an open file: its final path, through a symbolic link too, as Wine
// writes it, and whether it is a mount point.
#include <gtest/gtest.h>

#include <filesystem>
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
