// Wine prefixes as the Linux layer reads them: the prefix that holds a folder, and the folder a
// drive path names inside a prefix, through its dosdevices links or its drive_c.
#include "platform/linux/wine_prefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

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

// A prefix that Wine has not yet given its links still has drive C: in drive_c.
TEST_F(WinePrefixTest, DriveCWithoutItsLinkIsDriveC) {
    const std::string bare = tree_.Native("bare").string();
    // The expected path starts with the prefix exactly as it was passed in, not with its canonical
    // form. Only C: has such a fallback; Z: without a link names nothing.
    EXPECT_EQ(Linux::DrivePathInPrefix(bare, "C:\\MT4\\terminal.exe"), bare + "/drive_c/MT4/terminal.exe");
    EXPECT_EQ(Linux::DrivePathInPrefix(bare, "Z:\\tmp"), std::nullopt);
}

}  // namespace
