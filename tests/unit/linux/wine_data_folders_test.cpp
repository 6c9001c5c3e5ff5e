// The Linux program among a Wine prefix's terminals: the users' application data folders,
// origin.txt's C:\ paths as the prefix maps them, and the environment as a Windows program
// reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// A prefix as Wine makes it: drive C: reached through dosdevices/c:, two users of whom one has
// run a terminal.
class WineDataFoldersTest : public testing::Test {
protected:
    WineDataFoldersTest() {
        tree_.MakeFolder("prefix\\dosdevices");
        fs::create_directory_symlink("../drive_c", tree_.Native("prefix\\dosdevices\\c:"));
        tree_.MakeFolder("prefix\\drive_c\\Program Files (x86)\\MetaTrader 4");
        tree_.MakeFolder("prefix\\drive_c\\users\\Public");
        tree_.MakeFolder("prefix\\drive_c\\users\\bob\\AppData\\Roaming");
        tree_.MakeFolder(kAliceTerminals + "\\0A1B2C3D4E5F60718293A4B5C6D7E8F9\\history");
    }

    const std::string kAliceTerminals = "prefix\\drive_c\\users\\alice\\AppData\\Roaming\\MetaQuotes\\Terminal";
    Testing::TempTree tree_;
};

TEST_F(WineDataFoldersTest, TheApplicationDataIsThatOfEveryUserWhoHasOne) {
    const std::vector<std::string> folders =
        Sys::ApplicationDataFolders(tree_.Path("prefix\\drive_c\\Program Files (x86)\\MetaTrader 4"));

    EXPECT_EQ(folders, (std::vector<std::string>{tree_.Path("prefix\\drive_c\\users\\alice\\AppData\\Roaming"),
                                                 tree_.Path("prefix\\drive_c\\users\\bob\\AppData\\Roaming")}));
    EXPECT_TRUE(Sys::ApplicationDataFolders(tree_.Path()).empty()) << "a folder in no prefix";
}

TEST_F(WineDataFoldersTest, OriginPathsOfDriveCAreFoldersOfThePrefix) {
    const std::string dataFolder = tree_.Path(kAliceTerminals + "\\0A1B2C3D4E5F60718293A4B5C6D7E8F9");
    // dosdevices/c: is followed to the folder it names.
    const std::string driveC = Sys::FolderWordToPath(fs::canonical(tree_.Native("prefix\\drive_c")).c_str());

    EXPECT_EQ(Sys::InstallationFolderPath(dataFolder, "C:\\Program Files (x86)\\MetaTrader 4"),
              driveC + "\\Program Files (x86)\\MetaTrader 4");
    EXPECT_EQ(Sys::InstallationFolderPath(dataFolder, "c:/Program Files (x86)/MetaTrader 4"),
              driveC + "\\Program Files (x86)\\MetaTrader 4");
    // A drive the prefix lacks, or a data folder in no prefix: the path as written.
    EXPECT_EQ(Sys::InstallationFolderPath(dataFolder, "Q:\\Terminal"), "Q:\\Terminal");
    EXPECT_EQ(Sys::InstallationFolderPath(tree_.Path(), "C:\\Terminal"), "C:\\Terminal");
}

TEST(EnvironmentTest, AVariableReadsAsAWindowsProgramReadsIt) {
    ::setenv("QUOVALINDER_TEST_VALUE", "C:\\users\\\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", 1);
    char buffer[64];

    EXPECT_EQ(Sys::GetEnvironmentVariableA("QUOVALINDER_TEST_VALUE", buffer, 4), 14u) << "the size it needs";
    EXPECT_EQ(Sys::GetEnvironmentVariableA("QUOVALINDER_TEST_VALUE", buffer, sizeof buffer), 13u);
    EXPECT_EQ(std::string(buffer), "C:\\users\\\xD2\xE5\xF1\xF2");
    ::unsetenv("QUOVALINDER_TEST_VALUE");
    EXPECT_EQ(Sys::GetEnvironmentVariableA("QUOVALINDER_TEST_VALUE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(Sys::GetLastError(), 203u);
}

}  // namespace
