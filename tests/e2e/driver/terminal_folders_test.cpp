// Where a trader meets a current terminal: its installation folder beside terminal.exe, its data
// folder below the user's application data named by origin.txt, the folder of every terminal's
// data folders, a portable installation, a server folder and a folder dropped onto the program.
// The tree stands where each build's terminals stand: for the exe the drive C: of the tests' Wine
// prefix, whose user's %APPDATA% Wine sets itself; for the Linux program a folder laid out as a
// Wine prefix (drive_c), where origin.txt's C:\ paths mean that prefix's drive_c.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "config.h"
#include "expected_texts.h"
#include "support/utf16.h"
#include "terminal_fixture.h"
#include "terminal_tree.h"
#include "user_run.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

fs::path TestsWinePrefix() {
    if (const char* prefix = std::getenv("QUOVALINDER_WINEPREFIX")) return prefix;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/root") / ".cache/quovalinder-wine";
}

// The prefix's own user, whose application data Wine gives the exe.
fs::path WineUserFolder(const fs::path& prefix) {
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix / "drive_c/users"))
        if (entry.path().filename() != "Public" && fs::is_directory(entry.path() / "AppData/Roaming")) return entry.path();
    throw std::runtime_error("the Wine prefix has no user folder");
}

std::string RandomHex(std::size_t digits) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::string hex;
    while (hex.size() < digits) hex += "0123456789ABCDEF"[random() % 16];
    return hex;
}

// Drive C: as the program under test sees it, and the terminals' folders in it.
class WineStyleTree {
public:
    WineStyleTree() {
        if (TheConfig().windows) {
            const fs::path prefix = TestsWinePrefix();
            const std::string own = "quovalinder-e2e-" + RandomHex(12);
            driveC_ = prefix / "drive_c";
            base_ = driveC_ / own;
            terminals_ = WineUserFolder(prefix) / "AppData/Roaming/MetaQuotes/Terminal";
        } else {
            driveC_ = scratch_.Root() / "drive_c";
            base_ = driveC_;
            terminals_ = driveC_ / "users/trader/AppData/Roaming/MetaQuotes/Terminal";
            fs::create_directories(driveC_);
            fs::create_directory_symlink(driveC_, scratch_.Root() / "drive c link");
        }
        // Data folders of other runs may stand beside these: each has a name of its own.
        main_ = terminals_ / RandomHex(32);
        second_ = terminals_ / RandomHex(32);
    }
    ~WineStyleTree() {
        std::error_code ignored;
        for (const fs::path& folder : {main_, second_}) fs::remove_all(folder, ignored);
        if (TheConfig().windows) fs::remove_all(base_, ignored);
    }
    WineStyleTree(const WineStyleTree&) = delete;
    WineStyleTree& operator=(const WineStyleTree&) = delete;

    fs::path Installation(const std::string& name) const { return base_ / "Program Files (x86)" / name; }
    fs::path Portable() const { return base_ / "Portable MT4"; }
    const fs::path& Terminals() const { return terminals_; }
    const fs::path& Main() const { return main_; }
    const fs::path& Second() const { return second_; }
    // The folder that holds drive C:, a Wine prefix.
    fs::path Prefix() const { return driveC_.parent_path(); }

    // The path that a terminal writes into origin.txt, and a user types: with the drive letter.
    std::string WindowsPath(const fs::path& folder) const {
        std::string relative = folder.lexically_relative(driveC_).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        return "C:\\" + relative;
    }
    // The folder word for a folder: the drive letter path for the exe, the Linux path on Linux.
    std::string Word(const fs::path& folder) const {
        return TheConfig().windows ? WindowsPath(folder) : folder.string();
    }
    // The start folder as the program shows it.
    std::string Shown(const fs::path& folder) const {
        return TheConfig().windows ? WindowsPath(folder) : WinePath(folder);
    }
    // Another path of the same folder, as a word and as the program shows it: for the exe under
    // Wine Z:\...\drive_c\... where the terminal says C:\...; on Linux the way through a link to
    // drive_c.
    std::string OtherWord(const fs::path& folder) const {
        return TheConfig().windows ? WinePath(folder) : Linked(folder).string();
    }
    std::string OtherShown(const fs::path& folder) const {
        return WinePath(TheConfig().windows ? folder : Linked(folder));
    }

private:
    fs::path Linked(const fs::path& folder) const {
        return scratch_.Root() / "drive c link" / folder.lexically_relative(driveC_);
    }

    ScratchFolder scratch_;
    fs::path driveC_;  // the folder that is drive C:
    fs::path base_;    // the tree's own folder in it
    fs::path terminals_;
    fs::path main_;
    fs::path second_;
};

class TerminalFoldersTest : public testing::Test {
protected:
    // A run with --all: the exe as the user starts it, the Linux program with the tree's drive C:
    // as its only Wine prefix, so that no terminal of the machine's own user takes part.
    UserRun EveryTerminalRun(const fs::path& folder, const std::vector<std::string>& words) const {
        if (TheConfig().windows) return RunAsUser(folder, words);
        std::vector<std::string> line = {"HOME=" + tree_.Prefix().string() + "/no-home",
                                         "WINEPREFIX=" + tree_.Prefix().string(), TheConfig().program.string()};
        line.insert(line.end(), words.begin(), words.end());
        return RunLinuxProgram("/usr/bin/env", folder, line);
    }

    void SetUp() override {
        for (const char* name : {"MetaTrader 4", "Alpari MT4", "Orphan MT4"})
            WriteBytes(tree_.Installation(name) / "terminal.exe", "MZ");
        WriteBytes(tree_.Portable() / "terminal.exe", "MZ");
        WriteBytes(tree_.Portable() / "history/Broker-Portable/symbols.sel", SymbolFile({"XAUUSD", "AUDCAD"}));
        for (const char* server : {"Alpha", "Beta"})
            WriteBytes(tree_.Main() / "history" / server / "symbols.sel", SymbolFile({"GBPUSD", "EURUSD", "EURGBP"}));
        WriteBytes(tree_.Second() / "history/Gamma/symbols.sel", SymbolFile({"USDJPY", "#AAPL", "EURUSD"}));
        // The terminal writes UTF-16 with its mark; a copy may come as UTF-8, with a final backslash.
        WriteBytes(tree_.Main() / "origin.txt", Testing::Utf16LeWithMark(tree_.WindowsPath(tree_.Installation("MetaTrader 4"))));
        WriteBytes(tree_.Second() / "origin.txt", tree_.WindowsPath(tree_.Installation("Alpari MT4")) + "\\\r\n");
        WriteBytes(tree_.Terminals() / "Common/Files/symbols.sel", SymbolFile({"ZZZ", "AAA"}));
        fs::create_directories(tree_.Terminals() / "Community");
        before_ = Files();
    }

    // Every symbols.sel of the tree's terminals.
    FileSet Files() const {
        FileSet files;
        for (const fs::path& folder : {tree_.Main(), tree_.Second(), tree_.Portable(), tree_.Terminals() / "Common"})
            for (const auto& [name, bytes] : SymbolFilesBelow(folder)) files[(folder.filename() / name).string()] = bytes;
        return files;
    }
    // The files after a run that sorted those of these folders.
    FileSet SortedIn(const std::vector<fs::path>& folders) const {
        FileSet expected = before_;
        for (auto& [name, bytes] : expected)
            for (const fs::path& folder : folders)
                if (name.starts_with(folder.filename().string() + "/")) bytes = SortedSymbolFile(bytes);
        return expected;
    }
    void Restore() const {
        for (const fs::path& folder : {tree_.Main(), tree_.Second(), tree_.Portable(), tree_.Terminals() / "Common"})
            for (const auto& [name, bytes] : SymbolFilesBelow(folder))
                WriteBytes(folder / name, before_.at((folder.filename() / name).string()));
    }

    WineStyleTree tree_;
    FileSet before_;
};

// One test, so that no other run meets its data folders beside the user's other terminals.
TEST_F(TerminalFoldersTest, EveryStartSortsTheListsOfItsTerminals) {
    struct Start {
        const char* name;
        fs::path folder;
        std::vector<std::string> words;
        std::vector<fs::path> sorted;
    };
    const fs::path server = tree_.Main() / "history/Alpha";
    const Start starts[] = {
        {"installation", tree_.Installation("MetaTrader 4"), {"plain", tree_.Word(tree_.Installation("MetaTrader 4"))}, {tree_.Main()}},
        {"installation without Trade", tree_.Installation("Alpari MT4"), {"plain", tree_.Word(tree_.Installation("Alpari MT4"))}, {tree_.Second()}},
        {"data folder", tree_.Main(), {"plain", tree_.Word(tree_.Main())}, {tree_.Main()}},
        {"data folder in UTF-8", tree_.Second(), {"plain", tree_.Word(tree_.Second())}, {tree_.Second()}},
        {"every terminal", tree_.Terminals(), {"plain", tree_.Word(tree_.Terminals())}, {tree_.Main(), tree_.Second()}},
        {"portable installation", tree_.Portable(), {"plain", tree_.Word(tree_.Portable())}, {tree_.Portable()}},
        // origin.txt names it by C:\, the start is another path of it.
        {"installation by another path", tree_.Installation("MetaTrader 4"),
         {"plain", tree_.OtherWord(tree_.Installation("MetaTrader 4"))}, {tree_.Main()}},
        {"dropped history", tree_.Main(), {tree_.Word(tree_.Main() / "history")}, {tree_.Main()}},
        // A double click beside terminal.exe: no words, the installation the current folder.
        {"no words in the installation", tree_.Installation("Alpari MT4"), {}, {tree_.Second()}},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        const UserRun run = RunAsUser(start.folder, start.words);

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(Differences(Files(), SortedIn(start.sorted)), "");
        Restore();
    }

    // Every terminal of the user, wherever the program stands: the data folders of the exe's own
    // %APPDATA%, and for the Linux program those of each Wine prefix, here the tree's.
    const UserRun every = EveryTerminalRun(tree_.Installation("Orphan MT4"), {"--all"});
    EXPECT_EQ(every.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(Files(), SortedIn({tree_.Main(), tree_.Second()})), "");
    Restore();

    // The server folder alone: its own file, and no other.
    const UserRun run = RunAsUser(server, {"plain", tree_.Word(server)});
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    FileSet expected = before_;
    const std::string alpha = tree_.Main().filename().string() + "/history/Alpha/symbols.sel";
    expected[alpha] = SortedSymbolFile(before_.at(alpha));
    EXPECT_EQ(Differences(Files(), expected), "");
    Restore();

    // In trace mode the installation shows the data folder it led to.
    const fs::path installation = tree_.Installation("MetaTrader 4");
    const UserRun traced = RunAsUser(installation, {"debug", tree_.Word(installation)});
    EXPECT_EQ(traced.boxes, std::vector<Box>{NoticeBox()});
    const std::string lines = Trace::Start() + Trace::Discovery(tree_.Shown(installation)) +
                              "Текущий каталог является каталогом установки терминала МТ4.\n"
                              "Каталог данных терминала:\n\"" + tree_.Shown(tree_.Main()) + "\"\n" + Trace::Reading();
    EXPECT_TRUE(traced.output.starts_with(AsWritten(lines))) << traced.output;
    EXPECT_EQ(Differences(Files(), SortedIn({tree_.Main()})), "");
    Restore();

    // An installation whose data folder is nowhere: where the lists are, and nothing written.
    const fs::path orphan = tree_.Installation("Orphan MT4");
    const UserRun refused = RunAsUser(orphan, {"plain", tree_.Word(orphan)});
    EXPECT_EQ(refused.boxes,
              std::vector<Box>{ErrorBox("Приложение находится в каталоге установки терминала МТ4:\n" +
                                        tree_.Shown(orphan) +
                                        "\nФайлы \"symbols.sel\" этого терминала находятся в его каталоге данных.\n"
                                        "Откройте каталог данных в терминале через меню \"Файл\" > \"Открыть "
                                        "каталог данных\", скопируйте приложение в этот каталог и запустите "
                                        "его оттуда.")});
    EXPECT_EQ(refused.status, ExpectedStatus(refused));
    EXPECT_EQ(Differences(Files(), before_), "");

    // A terminal started by C:\ runs where a start by another path of its folder finds it.
    ASSERT_FALSE(TheConfig().terminal.empty()) << "the terminal stand-in is missing (--terminal)";
    const fs::path portable = tree_.Portable();
    fs::copy_file(TheConfig().terminal, portable / "terminal.exe", fs::copy_options::overwrite_existing);
    const RunningTerminal terminal(portable, TheConfig().windows ? tree_.WindowsPath(portable / "terminal.exe")
                                                                  : HelperWord(portable / "terminal.exe"));
    const UserRun whileRunning = RunAsUser(portable, {"plain", tree_.OtherWord(portable)});
    EXPECT_EQ(whileRunning.boxes, std::vector<Box>{ErrorBox(RunningTerminalRefusal(tree_.OtherShown(portable)))});
    EXPECT_EQ(Differences(Files(), before_), "");
}

}  // namespace
}  // namespace EndToEnd
