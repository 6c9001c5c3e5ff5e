// The two builds on the same trees with the same words: the same files afterwards, the same
// message boxes, and the same trace bytes, but for the line ends (the Windows runtime writes
// each LF as CR LF).
#include <gtest/gtest.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

struct Words {
    const char* name;
    std::vector<std::string> words;  // "<folder>" stands for the folder word of the start folder
    const char* folder;              // relative to the terminal folder; "" for the terminal folder
};

void PrintTo(const Words& words, std::ostream* os) { *os << words.name; }

class BothBuildsTest : public TerminalTest, public testing::WithParamInterface<Words> {
protected:
    void SetUp() override {
        if (!TheConfig().windows || TheConfig().linuxProgram.empty())
            GTEST_SKIP() << "Compares the Windows build with the Linux one: runs in the Windows build, "
                            "given the Linux program (--linux-program; scripts/test passes it)";
        ASSERT_TRUE(std::filesystem::exists(TheConfig().linuxProgram))
            << "the Linux build's program is missing: " << TheConfig().linuxProgram;
        MakeTerminal();
    }

    // A terminal with the records that test the order and the trace tables hardest: Cyrillic
    // names, names longer than their column, equal names with different bytes, a remainder,
    // a file with only its header, a folder without a file, and the downloads folder.
    void MakeTerminal() const {
        MakeSymbolFile(Server("Alfa-Demo"),
                       SymbolFile({"GBPUSD", "EURUSDm", "XAUUSD", "#AAPL", "EURUSD", "Сбербанк", "US500.CASH.LONGNAME",
                                   "EURUSD.m", "GOLD", "USDJPY", "EURUSD", "ABЖ", "AB", "ABC", "EUR"},
                                  "\x90\x01\x00\x00", std::string("tail\0bytes", 10)));
        MakeSymbolFile(Server("Alfa-Real"), SymbolFile({}, "HEAD"));
        std::filesystem::create_directories(Server("Beta-Contest"));
        MakeSymbolFile(Server("beta-Live"), SymbolFile({"Газпром", "EURGBP", "газпром", "EURGBP", std::string(40, 'Z')}));
        MakeSymbolFile(Server("downloads"), ThreeRecords());
    }

    static std::vector<std::string> Typed(std::vector<std::string> words, const std::string& folderWord) {
        for (std::string& word : words) {
            if (word == "<folder>") word = folderWord;
        }
        return words;
    }

    void Restore(const FileSet& files) const {
        for (const auto& [name, bytes] : files) WriteBytes(History() / name, bytes);
    }
};

TEST_P(BothBuildsTest, GiveTheSameFilesBoxesAndTrace) {
    const std::filesystem::path folder = *GetParam().folder ? Terminal() / GetParam().folder : Terminal();
    const FileSet original = SymbolFilesBelow(History());

    const UserRun linux = RunLinuxProgram(TheConfig().linuxProgram, folder, Typed(GetParam().words, folder.string()));
    const FileSet afterLinux = SymbolFilesBelow(History());
    Restore(original);
    const UserRun windows = RunAsUser(folder, Typed(GetParam().words, WinePath(folder)));

    EXPECT_NE(Differences(afterLinux, original), "") << "the Linux program sorted nothing";
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), afterLinux), "");
    EXPECT_EQ(windows.output, WithCrLf(linux.output));
    EXPECT_EQ(windows.boxes, linux.boxes);
    EXPECT_EQ(windows.status, 0);
    EXPECT_EQ(linux.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BothBuildsTest,
    testing::Values(Words{"TraceOfTheTerminal", {"debug", "<folder>"}, ""},
                    Words{"TraceInTheHistoryFolder", {"DEBUG"}, "history"},
                    Words{"TraceOfOneServer", {"Debug", "<folder>"}, "history/Alfa-Demo"},
                    Words{"PlainInTheTerminalFolder", {}, ""}),
    [](const testing::TestParamInfo<Words>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace EndToEnd
