// The current folder as the layer gives it, as Wine 8.0 starts a Windows program in the Linux one:
// on drive Z:, or on the drive of the prefix that holds it; collapsed as Windows collapses a path,
// and C:\windows when no folder opens by that path or it is too long.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/linux/path_map.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

std::string CurrentFolder() {
    char buffer[260] = {};
    return Sys::GetCurrentDirectoryA(260, buffer) != 0 ? buffer : "(failed)";
}

TEST(LinuxCurrentFolder, IsShownOnDriveZ) {
    const Testing::CurrentFolderGuard inTmp("/tmp");
    char buffer[260] = {};
    EXPECT_EQ(Sys::GetCurrentDirectoryA(260, buffer), 6u);
    EXPECT_STREQ(buffer, "Z:\\tmp");
}

TEST(LinuxCurrentFolder, ACyrillicOneIsShownInCodePage1251) {
    const Testing::TempTree tree;
    fs::create_directory(tree.Native() / fs::path(u8"Трейдер"));
    const Testing::CurrentFolderGuard inside(tree.Native() / fs::path(u8"Трейдер"));
    EXPECT_EQ(CurrentFolder(), tree.Path() + "\\Трейдер");
}

// Wine cannot start a program in a folder whose path leaves no room for a name within MAX_PATH;
// it starts it in the Windows folder instead.
TEST(LinuxCurrentFolder, OneLongerThan258BytesIsTheWindowsFolder) {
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

// Wine 8.0, measured with GetCurrentDirectoryA after starting in each folder: the Windows path of
// the Linux folder, each folder on the way without one trailing dot, the last name without its
// trailing dots and spaces, is where the program starts when a folder opens by it, and shown as
// that path, letter case and all; else in C:\windows.
TEST(LinuxCurrentFolder, IsThePathCollapsedAsWindowsCollapsesItWhereAFolderOpens) {
    const Testing::TempTree tree;
    for (const char* folder : {"MT4 ", "MT4", "Lone ", "...", " ", "a...", "a", "end.", "y.\\in", "y\\in", "x. \\in",
                               "Abc ", "abc", "tab\tx", "q\"x", "q|x", "q:x", "dots...\\in"})
        tree.MakeFolder(folder);
    fs::create_directories(tree.Native() / "c\\d");
    const struct {
        fs::path folder;
        std::string shown;  // after the tree's own path; a whole path when it begins with C:
    } cases[] = {
        {"MT4 ", "\\MT4"},
        {"Lone ", "C:\\windows"},
        {"...", ""},
        {" ", ""},
        {"a...", "\\a"},
        {"end.", "C:\\windows"},
        {"y./in", "\\y\\in"},
        {"x. /in", "\\x. \\in"},
        {"Abc ", "\\Abc"},
        {"tab\tx", "C:\\windows"},
        {"q\"x", "C:\\windows"},
        {"q|x", "C:\\windows"},
        {"q:x", "\\q:x"},
        {"dots.../in", "C:\\windows"},
        // Wine takes a backslash in a Linux name apart; the layer never does.
        {"c\\d", "C:\\windows"},
    };
    for (const auto& c : cases) {
        const Testing::CurrentFolderGuard inside(tree.Native() / c.folder);
        EXPECT_EQ(CurrentFolder(), c.shown.starts_with("C:") ? c.shown : tree.Path() + c.shown) << c.folder;
    }
}

// A relative path is taken from the folder the program was started in, as Wine takes it.
TEST(LinuxCurrentFolder, RelativePathsStartWhereTheProgramStarted) {
    const Testing::TempTree tree;
    tree.MakeFolder("MT4 \\history");
    tree.MakeFolder("MT4\\history");
    const Testing::CurrentFolderGuard inside(tree.Native("MT4 "));
    EXPECT_EQ(Linux::FileSystemPath("history"), fs::canonical(tree.Native("MT4\\history")).string());
}

// In a prefix, the drive and names Wine gives: C: for drive_c, the drive's root with its
// backslash, and a deeper drive's letter where one leads to a folder on the way.
TEST(LinuxCurrentFolder, InAPrefixIsOnItsDrives) {
    const Testing::TempTree tree;
    tree.MakeFolder("prefix\\dosdevices");
    tree.MakeFolder("prefix\\drive_c\\users\\me\\Term");
    tree.MakeFolder("prefix\\drive_c\\Games\\MT4");
    fs::create_directory_symlink("../drive_c", tree.Native("prefix\\dosdevices\\c:"));
    fs::create_directory_symlink("../drive_c/Games", tree.Native("prefix\\dosdevices\\g:"));
    const struct {
        const char* folder;
        const char* shown;
    } cases[] = {
        {"prefix\\drive_c", "C:\\"},
        {"prefix\\drive_c\\users\\me\\Term", "C:\\users\\me\\Term"},
        {"prefix\\drive_c\\Games\\MT4", "G:\\MT4"},
    };
    for (const auto& c : cases) {
        const Testing::CurrentFolderGuard inside(tree.Native(c.folder));
        EXPECT_EQ(CurrentFolder(), c.shown) << c.folder;
    }
    const Testing::CurrentFolderGuard inPrefix(tree.Native("prefix"));
    EXPECT_EQ(CurrentFolder(), tree.Path("prefix")) << "the prefix's own folder is on no drive of its own";
}

}  // namespace
