// What the layer tells of an open file: its final path, through a symbolic link too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

// Wine does the same, but a Windows program under Wine can make no symbolic link to show it.
TEST(LinuxFiles, AFileOpenedThroughASymbolicLinkHasItsTargetsFinalPath) {
    const Testing::TempTree tree;
    tree.MakeFile("target.txt", "abc");
    std::filesystem::create_symlink(tree.Native("target.txt"), tree.Native("link.sel"));
    const HANDLE file = Sys::CreateFileA(tree.Path("link.sel").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char path[MAX_PATH] = {};
    const DWORD length = Sys::GetFinalPathNameByHandleA(file, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    Sys::CloseHandle(file);
    EXPECT_EQ(std::string(path, length), "\\\\?\\" + tree.Path("target.txt"));
}

}  // namespace
