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

}  // namespace
}  // namespace EndToEnd
