// Discovery from the folders of a current terminal: its installation folder, its data folder, the
// folder of every terminal's data folders and a portable installation, on a tree laid out as a
// Wine prefix holds them. Each origin.txt names its installation by the tree's own path, which is
// what it is in both builds; how the Linux program reads C:\ through the prefix is shown end to
// end.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/server_folders.h"
#include "app/terminal_folders.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/recorder.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/utf16.h"
#include "support/trace_sinks.h"

namespace {

// Ends with a backslash, so an installation's name is appended directly; the other folder
// constants have none and need one put before the next part.
const std::string kFiles = "drive_c\\Program Files (x86)\\";
const std::string kRoaming = "drive_c\\users\\trader\\AppData\\Roaming";
const std::string kTerminal = kRoaming + "\\MetaQuotes\\Terminal";
const std::string kMain = kTerminal + "\\0A1B2C3D4E5F60718293A4B5C6D7E8F9";
const std::string kSecond = kTerminal + "\\F9E8D7C6B5A4938271605F4E3D2C1B0A";

// The replacement below is a plain function pointer and can capture nothing, so the fixture hands
// it the current tree's path through this variable.
std::string applicationData;

// The exe reads %APPDATA%; the Linux program looks in the prefix, and never asks.
DWORD WINAPI TreeApplicationData(LPCSTR, LPSTR buffer, DWORD size) {
    // Keeps the system call's rule for lengths: a buffer too small gets nothing and the result
    // counts the NUL, while a success returns the length without it. With 10 characters, a size of
    // 10 returns 11, and a size of 11 copies 11 bytes and returns 10.
    if (applicationData.size() >= size) return static_cast<DWORD>(applicationData.size() + 1);
    std::memcpy(buffer, applicationData.c_str(), applicationData.size() + 1);
    return static_cast<DWORD>(applicationData.size());
}

// Writes a file, making the folders above it.
void MakeFileIn(const Testing::TempTree& tree, const std::string& file, const std::string& bytes) {
    // The folder is what stands before the last backslash, so the path must have one; without it
    // rfind gives npos and the whole name would be made a folder.
    tree.MakeFolder(file.substr(0, file.rfind('\\')));
    tree.MakeFile(file, bytes);
}

class TerminalFoldersTest : public testing::Test {
protected:
    TerminalFoldersTest() {
        for (const char* installation : {"MetaTrader 4", "Alpari MT4", "Orphan MT4"})
            MakeFileIn(tree_, kFiles + installation + "\\terminal.exe", "MZ");
        MakeFileIn(tree_, "drive_c\\Portable MT4\\terminal.exe", "MZ");
        tree_.MakeFolder("drive_c\\Portable MT4\\history\\Broker-Portable");
        // The folder downloads is made beside the servers but appears in no expected result, so
        // discovery has to leave it out.
        for (const char* server : {"Alpha", "Beta", "downloads"}) tree_.MakeFolder(kMain + "\\history\\" + server);
        tree_.MakeFolder(kSecond + "\\history\\Gamma");
        // Written with a final backslash and a line end, in UTF-16 and in UTF-8.
        MakeFileIn(tree_, kMain + "\\origin.txt", Testing::Utf16LeWithMark(tree_.Path(kFiles + "MetaTrader 4") + "\\\r\n"));
        MakeFileIn(tree_, kSecond + "\\origin.txt", tree_.Path(kFiles + "Alpari MT4") + "\n");
        // These two stand beside the data folders without an origin.txt, so a search of the whole
        // terminal folder has to skip them.
        tree_.MakeFolder(kTerminal + "\\Common\\Files");
        tree_.MakeFolder(kTerminal + "\\Community");
        applicationData = tree_.Path(kRoaming);
        Sys::Table().GetEnvironmentVariableA = TreeApplicationData;
    }
    // The call table outlives the fixture, so the real function goes back in before the next test
    // runs.
    ~TerminalFoldersTest() override { Sys::Table().GetEnvironmentVariableA = Sys::RealCalls().GetEnvironmentVariableA; }

    struct Outcome {
        ServerFolderList folders;
        Testing::Thrown thrown;
    };

    Outcome Discover(const std::string& start, bool trace = false) const {
        DiscoveryTexts texts;
        Utils::FolderList listing;
        Outcome outcome;
        outcome.thrown = Testing::CatchThrown(
            [&] { outcome.folders = FindServerFolders(tree_.Path(start), Testing::TraceFor(trace), texts, listing); });
        return outcome;
    }

    ServerFolderList Paths(const std::vector<std::string>& relative) const {
        ServerFolderList paths;
        for (const std::string& folder : relative) paths.push_back(tree_.Path(folder));
        return paths;
    }

    Testing::TempTree tree_;
};

TEST_F(TerminalFoldersTest, EachStartFolderLeadsToItsTerminalsServerFolders) {
    struct Start {
        std::string folder;
        std::vector<std::string> servers;
    };
    const std::vector<std::string> main = {kMain + "\\history\\Alpha", kMain + "\\history\\Beta"};
    const std::vector<std::string> second = {kSecond + "\\history\\Gamma"};
    std::vector<std::string> every = main;
    every.insert(every.end(), second.begin(), second.end());
    const Start starts[] = {
        {kFiles + "MetaTrader 4", main},
        {kFiles + "Alpari MT4", second},
        {kMain, main},
        {kSecond, second},
        {kTerminal, every},
        {"drive_c\\Portable MT4", {"drive_c\\Portable MT4\\history\\Broker-Portable"}},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.folder);
        const Outcome outcome = Discover(start.folder);
        EXPECT_EQ(outcome.folders, Paths(start.servers));
        // A failure may be thrown as a character pointer or as a string, so both are checked to
        // show that neither kind was thrown.
        EXPECT_EQ(outcome.thrown.charPointer, std::nullopt);
        EXPECT_EQ(outcome.thrown.text, std::nullopt);
    }
}

TEST_F(TerminalFoldersTest, AnInstallationWithoutDataFolderSaysWhereTheListsAre) {
    const std::string installation = tree_.Path(kFiles + "Orphan MT4");
    const Outcome outcome = Discover(kFiles + "Orphan MT4");

    EXPECT_TRUE(outcome.folders.empty());
    EXPECT_EQ(outcome.thrown.text,
              "Приложение находится в каталоге установки терминала МТ4:\n" + installation +
                  "\nФайлы \"symbols.sel\" этого терминала находятся в его каталоге данных.\n"
                  "Откройте каталог данных в терминале через меню \"Файл\" > \"Открыть каталог данных\", "
                  "скопируйте приложение в этот каталог и запустите его оттуда.");
}

// origin.txt may name the installation by another path of it: a start in Z:\...\drive_c\ under
// Wine finds the data folder whose origin.txt says C:\.
TEST_F(TerminalFoldersTest, AnInstallationNamedByAnotherPathIsThatInstallation) {
    MakeFileIn(tree_, kMain + "\\origin.txt", tree_.Path(kFiles + "Orphan MT4\\..\\MetaTrader 4"));
    const Outcome outcome = Discover(kFiles + "MetaTrader 4");

    EXPECT_EQ(outcome.folders, Paths({kMain + "\\history\\Alpha", kMain + "\\history\\Beta"}));
}

// Without %APPDATA% (or a prefix with users) there is no data folder to be found either.
TEST_F(TerminalFoldersTest, AFolderThatIsNoDataFolderIsPassedOver) {
    // An empty origin.txt names no installation, so this data folder drops out with Alpha and
    // Beta, and the search goes on to the second one.
    MakeFileIn(tree_, kMain + "\\origin.txt", "");
    const Outcome outcome = Discover(kTerminal);

    EXPECT_EQ(outcome.folders, Paths({kSecond + "\\history\\Gamma"}));
}

TEST_F(TerminalFoldersTest, AFolderWithoutDataFoldersIsNoTerminal) {
    const Outcome outcome = Discover(kTerminal + "\\Common");

    EXPECT_EQ(outcome.thrown.charPointer, std::string("Приложение находится не в каталогах терминала МТ4."));
}

TEST_F(TerminalFoldersTest, TraceModeNamesTheDataFoldersAStartLedTo) {
    const std::string discovery = "Контроллируем наличие файла \"symbols.sel\" в текущем каталоге.\n";
    struct Start {
        std::string folder;
        std::string lines;
    };
    const Start starts[] = {
        {kFiles + "MetaTrader 4", "Текущий каталог является каталогом установки терминала МТ4.\n"
                                  "Каталог данных терминала:\n\"" + tree_.Path(kMain) + "\"\n"},
        {kMain, "Текущий каталог является каталогом данных терминала МТ4.\n"},
        {kTerminal, "Каталоги данных терминалов МТ4 в текущем каталоге:\n\"" + tree_.Path(kMain) + "\"\n\"" +
                        tree_.Path(kSecond) + "\"\n"},
        {"drive_c\\Portable MT4", "Текущий каталог является каталогом терминала МТ4.\n"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.folder);
        const Testing::SystemRecorder recorder;
        Discover(start.folder, true);
        EXPECT_EQ(recorder.Output(),
                  "Путь к текущему каталогу:\n\"" + tree_.Path(start.folder) + "\"\n" + discovery + start.lines);
    }
}

// The installation of the terminal folder above a server folder's history; nothing without one.
std::optional<std::string> InstallationOfServer(const std::string& serverFolder) {
    const std::optional<std::string> terminal = TerminalFolderOf(serverFolder);
    if (!terminal) return std::nullopt;
    return InstallationFolderOf(*terminal);
}

TEST_F(TerminalFoldersTest, EachServerFolderBelongsToTheInstallationItsDataFolderNames) {
    EXPECT_EQ(TerminalFolderOf(tree_.Path(kMain + "\\history\\Alpha")), tree_.Path(kMain));
    EXPECT_EQ(InstallationOfServer(tree_.Path(kMain + "\\history\\Alpha")), tree_.Path(kFiles + "MetaTrader 4"));
    EXPECT_EQ(InstallationOfServer(tree_.Path(kSecond + "\\History\\Gamma")), tree_.Path(kFiles + "Alpari MT4"));
    EXPECT_EQ(InstallationOfServer(tree_.Path("drive_c\\Portable MT4\\history\\Broker-Portable")),
              tree_.Path("drive_c\\Portable MT4"));
    EXPECT_EQ(InstallationOfServer(tree_.Path(kMain + "\\history\\Alpha\\..\\Beta")),
              tree_.Path(kFiles + "MetaTrader 4"));
    EXPECT_EQ(InstallationOfServer(tree_.Path(kMain) + "/history/./Alpha"), tree_.Path(kFiles + "MetaTrader 4"));
    EXPECT_EQ(TerminalFolderOf(tree_.Path(kTerminal + "\\Common\\Files")), std::nullopt);
}

// A folder word typed relative to the current folder: compared with a running terminal's
// executable, the installation folder must be whole.
TEST_F(TerminalFoldersTest, ARelativeServerFolderIsFoundFromTheCurrentFolder) {
    const Testing::CurrentFolderGuard inTerminals(tree_.Native(kTerminal + "\\Common"));
    const std::string main = kMain.substr(kTerminal.size() + 1);

    EXPECT_EQ(InstallationOfServer("..\\" + main + "\\history\\Alpha"), tree_.Path(kFiles + "MetaTrader 4"));
    EXPECT_EQ(InstallationOfServer("..\\..\\Terminal\\" + main + "\\history\\Alpha"),
              tree_.Path(kFiles + "MetaTrader 4"));
}

}  // namespace
