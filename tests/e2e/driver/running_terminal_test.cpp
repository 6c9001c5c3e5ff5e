// A portable installation (terminal.exe beside history) whose terminal runs while the program is
// started on it: nothing is written and the box asks to close the terminal; with the terminal
// not running, the same tree is sorted. The Windows build's terminal runs under Wine, started from
// its folder by its Windows path, and the Linux program, given, is held to the same.
#include <gtest/gtest.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

class RunningTerminalTest : public TerminalTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(TheConfig().terminal.empty()) << "the terminal stand-in is missing (--terminal)";
        MakeSymbolFile(Server("Broker-Demo"), ThreeRecords());
        MakeSymbolFile(Server("Broker-Live"), SymbolFile({"XAUUSD", "#AAPL", "EURUSD"}));
        std::filesystem::copy_file(TheConfig().terminal, Terminal() / "terminal.exe");
        before_ = SymbolFilesBelow(History());
    }

    std::string TraceOfTheRefusal() const {
        return Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
               Trace::RunningTerminal(Shown(Terminal())) + Trace::End();
    }

    // The Linux program on the same tree, in the Windows build when it is given.
    static bool LinuxProgramToo() { return TheConfig().windows && !TheConfig().linuxProgram.empty(); }

    FileSet before_;
};

TEST_F(RunningTerminalTest, WhileItRunsNothingIsWrittenAndTheBoxAsksToCloseIt) {
    const RunningTerminal terminal(Terminal());

    const UserRun trace = RunAsUser(Terminal(), {"debug"});
    const UserRun plain = RunAsUser(Scratch(), {"", FolderWord(Terminal())});

    const std::vector<Box> refusal{ErrorBox(RunningTerminalRefusal(Shown(Terminal())))};
    EXPECT_EQ(trace.boxes, refusal);
    EXPECT_EQ(trace.output, AsWritten(TraceOfTheRefusal()));
    EXPECT_EQ(plain.boxes, refusal);
    EXPECT_EQ(plain.output, "");
    EXPECT_EQ(trace.status, ExpectedStatus(trace));
    EXPECT_EQ(plain.status, ExpectedStatus(plain));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), before_), "");
    if (LinuxProgramToo()) {
        const UserRun linux = RunLinuxProgram(TheConfig().linuxProgram, Terminal(), {"debug"});
        EXPECT_EQ(linux.boxes, refusal);
        EXPECT_EQ(linux.output, TraceOfTheRefusal());
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), before_), "");
    }
}

// A preview reads the lists of a running terminal all the same and names the terminal.
TEST_F(RunningTerminalTest, APreviewNamesTheRunningTerminalAndReadsItsLists) {
    const RunningTerminal terminal(Terminal());

    const UserRun run = RunAsUser(Terminal(), {"--check"});

    const std::string report = TheConfig().windows && !run.boxes.empty() ? run.boxes[0].text + "\n" : run.output;
    EXPECT_EQ(report, "Проверка файлов \"symbols.sel\": ни один файл не изменён.\n"
                      "\n"
                      "Пока терминал запущен, его файлы не сортируются. Запущены терминалы МТ4 из этих каталогов (всего: 1):\n"
                      "\"" + Shown(Terminal()) + "\"\n"
                      "\n"
                      "Будут отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 2):\n"
                      "\"" + Shown(Server("Broker-Demo")) + "\" (записей: 3)\n"
                      "\"" + Shown(Server("Broker-Live")) + "\" (записей: 3)\n");
    EXPECT_EQ(run.status, TheConfig().windows ? 0 : 1);
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), before_), "");
}

TEST_F(RunningTerminalTest, WithTheTerminalClosedTheListsAreSorted) {
    { const RunningTerminal closedAgain(Terminal()); }

    const UserRun run = RunAsUser(Terminal(), {});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before_)), "");
    if (LinuxProgramToo()) {
        for (const auto& [name, bytes] : before_) WriteBytes(History() / name, bytes);
        const UserRun linux = RunLinuxProgram(TheConfig().linuxProgram, Terminal(), {});
        EXPECT_EQ(linux.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before_)), "");
    }
}

// Two terminals in one run, through the folder of their data folders, one of them running: every
// terminal is looked for before any list is written, the closed one is sorted, and the running
// one is named in a warning before the closing notice.
TEST_F(RunningTerminalTest, AClosedTerminalIsSortedBesideARunningOne) {
    const std::filesystem::path dataFolders = Scratch() / "Terminal";
    for (const char* name : {"Alpha", "Beta"}) {
        const std::filesystem::path installation = Scratch() / name;
        const std::filesystem::path data = dataFolders / (std::string(name) + std::string(27, '0'));
        std::filesystem::create_directories(installation);
        std::filesystem::copy_file(TheConfig().terminal, installation / "terminal.exe");
        WriteBytes(data / "origin.txt", WinePath(installation) + "\r\n");
        WriteBytes(data / "history/Broker/symbols.sel", ThreeRecords());
    }
    const FileSet before = SymbolFilesBelow(dataFolders);
    const RunningTerminal alpha(Scratch() / "Alpha");

    const UserRun run = RunAsUser(Scratch(), {"plain", FolderWord(dataFolders)});

    const Box warning{"Quovalinder", RunningTerminalRefusal(Shown(Scratch() / "Alpha")), "warning"};
    EXPECT_EQ(run.boxes, (std::vector<Box>{warning, NoticeBox()}));
    EXPECT_EQ(run.status, 0);
    FileSet expected = before;
    for (auto& [name, bytes] : expected)
        if (name.starts_with("Beta")) bytes = SortedSymbolFile(bytes);
    EXPECT_EQ(Differences(SymbolFilesBelow(dataFolders), expected), "");
}

}  // namespace
}  // namespace EndToEnd
