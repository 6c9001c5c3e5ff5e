// Wine prefixes as the Linux layer reads them: the prefix that holds a folder, the prefix whose
// drives the program has, the folder a drive path names inside a prefix, through its dosdevices
// links or its drive_c, and the drive by which Wine names a folder.
#include "platform/linux/wine_prefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/current_folder.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with two prefixes of its own: one with links for c:, d: and z:, and one named
// bare that has a drive_c and no dosdevices. The folder media\disk lies outside both, so it is at
// once the target of d: and a folder that no prefix holds.
class WinePrefixTest : public testing::Test {
protected:
    WinePrefixTest() {
        tree_.MakeFolder("prefix\\drive_c\\Program Files (x86)\\MetaTrader 4");
        tree_.MakeFolder("prefix\\dosdevices");
        tree_.MakeFolder("media\\disk");
        // A relative link target counts from the folder that holds the link, so ../drive_c leads
        // from dosdevices to prefix/drive_c. The dosdevices folder has to exist before the links
        // are made in it.
        fs::create_directory_symlink("../drive_c", Prefix() / "dosdevices" / "c:");
        fs::create_directory_symlink(tree_.Native("media\\disk"), Prefix() / "dosdevices" / "d:");
        fs::create_directory_symlink("/", Prefix() / "dosdevices" / "z:");
        tree_.MakeFolder("bare\\drive_c");
    }

    fs::path Prefix() const { return tree_.Native("prefix"); }
    // canonical follows links and throws for a path that does not exist, so this takes only
    // folders the constructor has made.
    std::string Real(const std::string& relative) const { return fs::canonical(tree_.Native(relative)).string(); }

    Testing::TempTree tree_;
};

TEST_F(WinePrefixTest, ThePrefixHoldingAFolderIsTheNearestWithDriveC) {
    EXPECT_EQ(Linux::PrefixHolding(tree_.Native("prefix\\drive_c\\Program Files (x86)\\MetaTrader 4").string()),
              Prefix().string());
    EXPECT_EQ(Linux::PrefixHolding(Prefix().string()), Prefix().string());
    EXPECT_EQ(Linux::PrefixHolding(tree_.Native("media\\disk").string()), std::nullopt);
}

TEST_F(WinePrefixTest, ADrivePathIsFoundThroughTheDriveLinks) {
    struct Case {
        const char* windowsPath;
        std::optional<std::string> path;
    };
    // No terminal.exe is ever created: only drive_c is resolved on disk and the rest is appended
    // as text, so the lookup has to work for files that are not there.
    const std::string installation = Real("prefix\\drive_c") + "/Program Files (x86)/MetaTrader 4/terminal.exe";
    const Case cases[] = {
        {"C:\\Program Files (x86)\\MetaTrader 4\\terminal.exe", installation},
        {"c:/Program Files (x86)/MetaTrader 4/terminal.exe", installation},
        {"D:\\MT4\\terminal.exe", Real("media\\disk") + "/MT4/terminal.exe"},
        {"Z:\\opt\\mt4", "/opt/mt4"},
        {"Z:\\", "/"},
        {"C:Program Files (x86)", Real("prefix\\drive_c") + "/Program Files (x86)"},
        {"E:\\terminal.exe", std::nullopt},
        {"\\Program Files (x86)\\terminal.exe", std::nullopt},
        {"terminal.exe", std::nullopt},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.windowsPath);
        EXPECT_EQ(Linux::DrivePathInPrefix(Prefix().string(), tried.windowsPath), tried.path);
    }
}

// A prefix that Wine has not yet given its links still has the drives Wine makes in every
// prefix: C: in drive_c and Z: the Linux root; no other.
TEST_F(WinePrefixTest, DrivesCAndZWithoutTheirLinksAreDriveCAndTheRoot) {
    const std::string bare = tree_.Native("bare").string();
    EXPECT_EQ(Linux::DrivePathInPrefix(bare, "C:\\MT4\\terminal.exe"), bare + "/drive_c/MT4/terminal.exe");
    EXPECT_EQ(Linux::DrivePathInPrefix(bare, "Z:\\tmp"), "/tmp");
    EXPECT_EQ(Linux::DrivePathInPrefix(bare, "D:\\tmp"), std::nullopt);
}

// Wine 8.0 (measured with GetCurrentDirectoryA after starting in each folder): a path is on the
// drive whose folder is deepest on its way; of drives of one folder, however their links lead
// there, on the first letter. Only lower-case links are drives, and a link to nothing is none.
TEST_F(WinePrefixTest, APathIsOnTheDeepestDriveAndItsFirstLetter) {
    const fs::path links = Prefix() / "dosdevices";
    fs::create_directory_symlink("../drive_c/Program Files (x86)", links / "e:");
    fs::create_directory_symlink(tree_.Native("to drive c"), links / "b:");
    fs::create_directory_symlink(Prefix() / "drive_c", tree_.Native("to drive c"));
    fs::create_directory_symlink(tree_.Native("media"), links / "F:");
    fs::create_directory_symlink(tree_.Native("nothing"), links / "a:");
    struct Case {
        std::string path;
        char letter;
        std::string below;
    };
    const std::string installation = Real("prefix\\drive_c\\Program Files (x86)");
    const Case cases[] = {
        {installation + "/MetaTrader 4", 'E', "/MetaTrader 4"},
        {installation, 'E', ""},
        {Real("prefix\\drive_c") + "/users/me", 'B', "/users/me"},
        {Real("media\\disk") + "/MT4", 'D', "/MT4"},
        {Real("media"), 'Z', Real("media")},
        {"/", 'Z', ""},
    };
    const Testing::CurrentFolderGuard inPrefix(Prefix() / "drive_c");
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.path);
        const std::optional<Linux::OnDrive> drive = Linux::ProgramDriveHolding(tried.path);
        ASSERT_TRUE(drive.has_value());
        EXPECT_EQ(drive->letter, tried.letter);
        EXPECT_EQ(tried.path.substr(drive->folderLength), tried.below);
    }
    EXPECT_EQ(Linux::ProgramDriveHolding("relative/path"), std::nullopt);
}

// Sets an environment variable, or unsets it (nullptr), for the life of the object.
class VariableSet {
public:
    VariableSet(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~VariableSet() {
        if (before_) ::setenv(name_, before_->c_str(), 1);
        else ::unsetenv(name_);
    }
    VariableSet(const VariableSet&) = delete;
    VariableSet& operator=(const VariableSet&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The program's drives are those of the prefix it is started in, as under Wine: the prefix
// holding the current folder, else WINEPREFIX, else ~/.wine.
TEST_F(WinePrefixTest, TheProgramsPrefixHoldsTheCurrentFolderElseWinePrefixElseHome) {
    tree_.MakeFolder("home\\.wine\\drive_c");
    const VariableSet home("HOME", tree_.Native("home").c_str());
    {
        const VariableSet winePrefix("WINEPREFIX", tree_.Native("bare").c_str());
        const Testing::CurrentFolderGuard inPrefix(Prefix() / "drive_c" / "Program Files (x86)");
        EXPECT_EQ(Linux::ProgramPrefix(), Prefix().string());
    }
    const Testing::CurrentFolderGuard outside(tree_.Native("media"));
    {
        const VariableSet winePrefix("WINEPREFIX", tree_.Native("bare").c_str());
        EXPECT_EQ(Linux::ProgramPrefix(), tree_.Native("bare").string());
        EXPECT_EQ(Linux::ProgramDriveFolder('c'), Real("bare\\drive_c"));
    }
    {
        const VariableSet winePrefix("WINEPREFIX", nullptr);
        EXPECT_EQ(Linux::ProgramPrefix(), tree_.Native("home\\.wine").string());
    }
    {
        const VariableSet winePrefix("WINEPREFIX", "relative");
        EXPECT_EQ(Linux::ProgramPrefix(), std::nullopt) << "Wine starts in no prefix given by a relative path";
        EXPECT_EQ(Linux::ProgramDriveFolder('Z'), "/");
        EXPECT_EQ(Linux::ProgramDriveFolder('C'), std::nullopt);
    }
}

// A drive made while the program runs is one, as Wine finds it again.
TEST_F(WinePrefixTest, TheProgramsDrivesFollowItsDriveLinks) {
    const Testing::CurrentFolderGuard inPrefix(Prefix() / "drive_c");
    EXPECT_EQ(Linux::ProgramDriveFolder('E'), std::nullopt);
    fs::create_directory_symlink(tree_.Native("media"), Prefix() / "dosdevices" / "e:");
    EXPECT_EQ(Linux::ProgramDriveFolder('E'), Real("media"));
    EXPECT_EQ(Linux::ProgramDriveHolding(Real("media") + "/disk")->letter, 'D');
    fs::remove(Prefix() / "dosdevices" / "d:");
    EXPECT_EQ(Linux::ProgramDriveHolding(Real("media") + "/disk")->letter, 'E');
}

}  // namespace
