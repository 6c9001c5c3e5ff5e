// --all in the Linux program: every terminal of the user in each Wine prefix the program finds in
// the usual places, a home folder of the tests standing in for the user's. (The exe's --all, its
// own %APPDATA%, is in terminal_folders_test.cpp.)
#include <gtest/gtest.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

const char kUsersData[] = "drive_c/users/trader/AppData/Roaming/MetaQuotes/Terminal";

// A home with two prefixes (~/.wine and one of winetricks'), three data folders, a prefix whose
// drive_c cannot be read, and a folder that only looks like a prefix (it has no drive_c).
class AllTerminalsTest : public TerminalTest {
protected:
    void SetUp() override {
        if (TheConfig().windows) GTEST_SKIP() << "The Linux program's Wine prefixes; the exe's --all is TerminalFoldersTest's";
        MakeDataFolder(Home() / ".wine" / kUsersData / "AAAA", "Alpha", {"GBPUSD", "EURUSD"});
        MakeDataFolder(Home() / ".wine" / kUsersData / "BBBB", "Beta", {"XAUUSD", "#AAPL"});
        MakeDataFolder(Home() / ".local/share/wineprefixes/mt4" / kUsersData / "CCCC", "Gamma", {"USDJPY", "AUDCAD"});
        WriteBytes(Home() / ".local/share/wineprefixes/broken/drive_c/users", "");
        MakeDataFolder(Home() / ".local/share/wineprefixes/lookalike/users/trader/MetaQuotes/Terminal/DDDD", "Delta",
                       {"ZZZ", "AAA"});
        WriteBytes(Home() / ".local/share/wineprefixes/lookalike/system.reg", "WINE REGISTRY Version 2\n");
        before_ = SymbolFilesBelow(Home());
    }

    fs::path Home() const { return Scratch() / "home"; }

    static void MakeDataFolder(const fs::path& folder, const std::string& installation,
                               const std::vector<std::string>& names) {
        WriteBytes(folder / "origin.txt", "C:\\Program Files\\" + installation + "\r\n");
        WriteBytes(folder / "history/Server/symbols.sel", SymbolFile(names));
    }

    // The program with the tests' home as the user's, and no WINEPREFIX.
    UserRun RunAll(const fs::path& home, const std::vector<std::string>& words) const {
        std::vector<std::string> line = {"-u", "WINEPREFIX", "HOME=" + home.string(), TheConfig().program.string()};
        line.insert(line.end(), words.begin(), words.end());
        return RunLinuxProgram("/usr/bin/env", Scratch(), line);
    }

    // The files after a run that sorted those of the three data folders.
    FileSet SortedInThePrefixes() const {
        FileSet expected = before_;
        for (auto& [name, bytes] : expected)
            if (!name.starts_with(".local/share/wineprefixes/lookalike/")) bytes = SortedSymbolFile(bytes);
        return expected;
    }

    Box Unread() const {
        return {"Quovalinder",
                "Не просмотрены эти каталоги, в которых могут быть терминалы МТ4:\n\n\"" +
                    WinePath(Home() / ".local/share/wineprefixes/broken/drive_c") +
                    "\"\nНе удалось прочитать каталог, код ошибки 3.",
                "warning"};
    }

    FileSet before_;
};

// Beta's terminal runs: its list is left as it is and named, the others are sorted.
TEST_F(AllTerminalsTest, SortsTheTerminalsOfEveryPrefixAndNamesWhatItCouldNotRead) {
    ASSERT_FALSE(TheConfig().terminal.empty()) << "the terminal stand-in is missing (--terminal)";
    const fs::path beta = Home() / ".wine/drive_c/Program Files/Beta";
    fs::create_directories(beta);
    fs::copy_file(TheConfig().terminal, beta / "terminal.exe");
    const RunningTerminal running(beta);

    const UserRun run = RunAll(Home(), {"--all"});

    const Box warning{"Quovalinder", RunningTerminalRefusal(WinePath(beta)), "warning"};
    EXPECT_EQ(run.boxes, (std::vector<Box>{Unread(), warning, NoticeBox()}));
    EXPECT_EQ(run.status, 0);
    FileSet expected = SortedInThePrefixes();
    const std::string betaList = ".wine/" + std::string(kUsersData) + "/BBBB/history/Server/symbols.sel";
    expected[betaList] = before_.at(betaList);
    EXPECT_EQ(Differences(SymbolFilesBelow(Home()), expected), "");
}

TEST_F(AllTerminalsTest, APreviewOfEveryTerminalWritesNothing) {
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--check", "--all"}, {"--all", "--check"}}) {
        const UserRun run = RunAll(Home(), words);

        EXPECT_EQ(run.boxes, std::vector<Box>{Unread()});
        EXPECT_NE(run.output.find("(всего: 3):"), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Differences(SymbolFilesBelow(Home()), before_), "");
    }
}

// The mode word follows --all; the trace names the prefixes and the data folders found.
TEST_F(AllTerminalsTest, TraceModeNamesThePrefixesAndDataFolders) {
    const UserRun run = RunAll(Home(), {"--all", "debug"});

    const std::string found = "Префиксы Wine этого пользователя:\n\"" + WinePath(Home() / ".wine") + "\"\n\"" +
                              WinePath(Home() / ".local/share/wineprefixes/mt4") +
                              "\"\nКаталоги данных терминалов МТ4 этого пользователя:\n\"" +
                              WinePath(Home() / ".wine" / kUsersData / "AAAA") + "\"\n\"" +
                              WinePath(Home() / ".wine" / kUsersData / "BBBB") + "\"\n\"" +
                              WinePath(Home() / ".local/share/wineprefixes/mt4" / kUsersData / "CCCC") + "\"\n";
    EXPECT_TRUE(run.output.starts_with(Trace::Start() + found + Trace::Reading())) << run.output;
    EXPECT_EQ(Differences(SymbolFilesBelow(Home()), SortedInThePrefixes()), "");
}

// Nothing found: where the program looked, and nothing written.
TEST_F(AllTerminalsTest, AnEmptyHomeGetsTheBoxThatNamesThePlaces) {
    const fs::path empty = Scratch() / "empty";
    fs::create_directories(empty);

    const UserRun run = RunAll(empty, {"--all"});

    std::string places;
    for (const char* place : {".wine", ".local/share/wineprefixes/*", ".local/share/bottles/bottles/*",
                              ".var/app/com.usebottles.bottles/data/bottles/bottles/*", ".PlayOnLinux/wineprefix/*",
                              "Games/*"})
        places.append("\n").append(WinePath(empty / place / "drive_c/users/*/AppData/Roaming/MetaQuotes/Terminal"));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox("Не найдены каталоги данных терминалов МТ4. Просмотрены каталоги:" + places)});
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace EndToEnd
