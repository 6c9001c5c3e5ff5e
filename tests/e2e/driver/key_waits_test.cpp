// The key waits of trace mode, watched from the keyboard's side: the program is given a keyboard
// (a pipe) on which keys are typed one at a time.
#include <gtest/gtest.h>

#include <chrono>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

using namespace std::chrono_literals;

// Long enough for the program to reach its next wait or its end on a busy machine.
constexpr auto kSettle = 500ms;

class KeyWaitTest : public TerminalTest {
protected:
    void SetUp() override {
        if (TheConfig().windows)
            GTEST_SKIP() << "Under Wine a key read on a pipe returns at once; ConsoleTest watches the "
                            "Windows program's key waits in a terminal";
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

}  // namespace
}  // namespace EndToEnd
