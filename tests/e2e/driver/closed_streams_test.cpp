// The Linux program started with one of its standard streams closed, as cron, a service manager
// or a launcher may start it ("2>&-", ">&-", "<&-"): the descriptor must not go to a symbols.sel,
// or what the program writes as that stream lands in the user's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

struct ClosedStream {
    const char* name;
    int stream;
    bool trace;
};

void PrintTo(const ClosedStream& closed, std::ostream* os) { *os << closed.name; }

class ClosedStreamTest : public TerminalTest, public testing::WithParamInterface<ClosedStream> {
protected:
    void SetUp() override {
        if (TheConfig().windows)
            GTEST_SKIP() << "The descriptors of a Linux process are the Linux program's own concern; "
                            "Wine gives the Windows program handles of its own";
    }
};

TEST_P(ClosedStreamTest, EveryFileIsSortedAndNothingElseIsWrittenIntoIt) {
    const ClosedStream& closed = GetParam();
    MakeSymbolFile(Server("Alpha"), SymbolFile({"USDJPY", "EURUSD", "AUDCAD"}, "HEAD", "rest"));
    MakeSymbolFile(Server("Beta"), ThreeRecords());
    MakeSymbolFile(Server("Gamma"), SymbolFile({"XAUUSD", "BRENT"}));
    const FileSet before = SymbolFilesBelow(History());
    const std::vector<std::string> words = closed.trace ? std::vector<std::string>{"debug"} : std::vector<std::string>{};

    const UserRun run = RunLinuxProgram(TheConfig().program, Terminal(), words, OutputTo::File, closed.stream);

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before)), "");
    // The streams left open carry what they always carry.
    if (closed.stream != STDERR_FILENO) {
        EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    }
    if (!closed.trace) {
        EXPECT_EQ(run.output, "");
    } else if (closed.stream != STDOUT_FILENO) {
        EXPECT_TRUE(run.output.starts_with(Trace::Start())) << run.output;
        EXPECT_TRUE(run.output.ends_with(Trace::End())) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreamTest,
                         testing::Values(ClosedStream{"InputPlain", STDIN_FILENO, false},
                                         ClosedStream{"InputTrace", STDIN_FILENO, true},
                                         ClosedStream{"OutputPlain", STDOUT_FILENO, false},
                                         ClosedStream{"OutputTrace", STDOUT_FILENO, true},
                                         ClosedStream{"ErrorsPlain", STDERR_FILENO, false},
                                         ClosedStream{"ErrorsTrace", STDERR_FILENO, true}),
                         CaseName<ClosedStream>);

}  // namespace
}  // namespace EndToEnd
