// The key waits of trace mode, watched from the keyboard's side: the program is given a keyboard
// (a pipe) on which keys are typed one at a time, or a terminal of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "config.h"
#include "expected_texts.h"
#include "pseudo_terminal.h"
#include "terminal_fixture.h"
#include "tmux_session.h"

namespace EndToEnd {
namespace {

using namespace std::chrono_literals;

// Long enough for the program to reach its next wait or its end on a busy machine.
constexpr auto kSettle = 500ms;

class KeyWaitTest : public TerminalTest {
protected:
    void SetUp() override {
        if (TheConfig().windows)
            GTEST_SKIP() << "Under Wine a key read on a pipe returns at once, and a terminal is Wine's "
                            "console's own; ConsoleTest watches the Windows program's key waits in a terminal";
        MakeSymbolFile(Server("Broker"), ThreeRecords());
    }

    Launch Keyboard(std::vector<std::string> words) {
        words.insert(words.begin(), TheConfig().program.string());
        return {.words = words,
                .folder = Terminal(),
                .output = logs_.Root() / "output",
                .errors = logs_.Root() / "errors",
                .keyboard = true};
    }

    // The program at a terminal, its only input, output and error output.
    Launch AtTerminal(const PseudoTerminal& terminal) const {
        return {.words = {TheConfig().program.string(), "debug"},
                .folder = Terminal(),
                .output = {},
                .errors = {},
                .terminal = terminal.ProgramSide()};
    }

    std::string Output() const { return ReadBytes(logs_.Root() / "output"); }

private:
    ScratchFolder logs_;
};

TEST_F(KeyWaitTest, TraceModeWaitsForAKeyAfterEachBanner) {
    ChildProcess run(Keyboard({"debug"}));

    ASSERT_TRUE(run.RunsAfter(kSettle));
    EXPECT_EQ(Output(), Trace::Start());
    run.Type("\n");
    ASSERT_TRUE(run.RunsAfter(kSettle));
    EXPECT_TRUE(Output().ends_with(Trace::End()));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted({{"Broker/symbols.sel", ThreeRecords()}})), "");
    run.Type("x");
    EXPECT_EQ(run.Wait(), 0);
}

TEST_F(KeyWaitTest, PlainModeNeverReadsAKey) {
    ChildProcess run(Keyboard({}));

    EXPECT_EQ(run.Wait(10s), 0);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted({{"Broker/symbols.sel", ThreeRecords()}})), "");
}

// The terminal as a user had it before the run: lines edited, keys echoed.
constexpr tcflag_t kUserModes = ICANON | ECHO;

// A Cyrillic letter is two bytes and an arrow key three: each is one key press, and none of its
// bytes is left over for the next wait, or for the shell after the run.
TEST_F(KeyWaitTest, OnATerminalAWaitTakesOneWholeKeyWithoutEcho) {
    PseudoTerminal terminal;
    ChildProcess run(AtTerminal(terminal));

    ASSERT_TRUE(terminal.WaitForKeyMode());
    const std::string letter = Utf8("я");
    terminal.Type(letter);
    ASSERT_TRUE(terminal.WaitFor("==== END ===="));
    EXPECT_TRUE(run.RunsAfter(kSettle)) << "the letter's second byte passed the second wait";
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted({{"Broker/symbols.sel", ThreeRecords()}})), "");
    terminal.Type("\033[A");
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(terminal.UnreadInput(), 0) << "nothing of the arrow key is left for the shell";
    EXPECT_EQ(terminal.LocalModes() & kUserModes, kUserModes) << "the terminal's settings are back";
    // The title, the trace and the closing notice, and no echo of a key among them; the
    // terminal ends every line with CR LF.
    const std::string server = Shown(Server("Broker"));
    const std::string notice = "[Quovalinder] (information)\nСортировка закончена.\n\n";
    EXPECT_EQ(terminal.Received(),
              "\033]0;Quovalinder\a" + Utf8(WithCrLf(Trace::Start() + Trace::Discovery(Shown(Terminal())) +
                                                       Trace::Reading() + Trace::FolderHeader(server) +
                                                       Trace::ThreeRecordFile() + notice + Trace::End())));
}

struct Ending {
    const char* name;
    std::string typed;  // keys that end the program, or
    int sent;           // a signal sent to it
    int signal;         // the signal that ends it
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class EndingAtAWaitTest : public KeyWaitTest, public testing::WithParamInterface<Ending> {};

// Whatever ends the program during a wait, the terminal is left as it was: with line editing
// and echo, not as the wait set it.
TEST_P(EndingAtAWaitTest, LeavesTheTerminalAsItWas) {
    PseudoTerminal terminal;
    ChildProcess run(AtTerminal(terminal));

    ASSERT_TRUE(terminal.WaitForKeyMode());
    if (GetParam().sent) {
        run.Signal(GetParam().sent);
    } else {
        terminal.Type(GetParam().typed);
    }
    EXPECT_EQ(run.Wait(), 128 + GetParam().signal) << "the program ended as the signal ends it";
    EXPECT_EQ(terminal.LocalModes() & kUserModes, kUserModes);
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), {{"Broker/symbols.sel", ThreeRecords()}}), "")
        << "the first wait comes before any file is read";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingAtAWaitTest,
    testing::Values(Ending{"CtrlC", "\x03", 0, SIGINT}, Ending{"Kill", "", SIGTERM, SIGTERM},
                    Ending{"Hangup", "", SIGHUP, SIGHUP}),
    CaseName<Ending>);

}  // namespace
}  // namespace EndToEnd
