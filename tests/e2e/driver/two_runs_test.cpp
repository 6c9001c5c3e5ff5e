// Two runs of the program on one terminal at the same time, as a double click made twice or a
// script started beside a person starts them. Each run holds a file it sorts so that nobody else
// may write it: one of two runs that meet on a file is refused with a sharing violation, and the
// file ends sorted, with no record lost or doubled.
#include <gtest/gtest.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

// Enough records that a run holds the file for a good while, so that the two runs meet on it.
constexpr std::size_t kRecords = 200000;

// Unique names in an order far from sorted, so that a record lost for another shows.
std::vector<std::string> ShuffledNames() {
    std::vector<std::string> names;
    names.reserve(kRecords);
    for (std::size_t index = 0; index < kRecords; ++index) names.push_back("SYM" + std::to_string(index * 7919 % kRecords));
    return names;
}

using TwoRunsTest = TerminalTest;

TEST_F(TwoRunsTest, EveryRoundEndsWithTheFileSortedAndARefusedRunShowsTheSharingViolation) {
    const std::string original = SymbolFile(ShuffledNames());
    const FileSet sorted = Sorted({{"Broker/symbols.sel", original}});
    const Box refusal = ErrorBox(OpenFailure(Shown(Server("Broker")) + "\\symbols.sel", kSharingViolation));
    // A Windows run costs a Wine start and a box; fewer rounds keep the test as short.
    const int rounds = TheConfig().windows ? 4 : 5;
    int refused = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        MakeSymbolFile(Server("Broker"), original);
        StartedRun first(Terminal(), {});
        StartedRun second(Terminal(), {});
        const UserRun runs[] = {first.Finish(), second.Finish()};

        EXPECT_EQ(Differences(SymbolFilesBelow(History()), sorted), "");
        for (const UserRun& run : runs) {
            EXPECT_EQ(run.status, ExpectedStatus(run));
            EXPECT_EQ(run.output, "");
            if (run.boxes == std::vector<Box>{refusal}) {
                ++refused;
            } else {
                EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
            }
        }
    }
    // How often the runs met depends on the machine; every outcome above holds either way.
    RecordProperty("RefusedRuns", refused);
    std::cout << "runs refused: " << refused << " of " << 2 * rounds << "\n";
}

}  // namespace
}  // namespace EndToEnd
