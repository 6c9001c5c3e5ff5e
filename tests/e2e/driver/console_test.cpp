// A trace run as a person sees it at a terminal: the Linux program in a terminal of its own, the
// Windows program in Wine's console. The Russian texts must read correctly, the tables must line
// up, and the run must wait for a key after each banner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"
#include "tmux_session.h"

namespace EndToEnd {
namespace {

using namespace std::chrono_literals;

// Wide enough for the banners, tall enough that nothing scrolls away.
constexpr int kScreenWidth = 150;
constexpr int kScreenHeight = 100;
constexpr auto kSettle = 500ms;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// The screen's lines from the one that begins with first to the one that begins with last.
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& first,
                                 const std::string& last) {
    auto begin = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(first); });
    auto end = std::find_if(begin, lines.end(), [&](const std::string& line) { return line.starts_with(last); });
    return {begin, end == lines.end() ? end : end + 1};
}

class ConsoleTest : public TerminalTest {
protected:
    // The command a person types. The Windows program runs inside box_presser, as in every other
    // test, which presses OK on its closing notice and reports the box.
    std::vector<std::string> Command(std::vector<std::string> words) const {
        const Config& config = TheConfig();
        if (!config.windows) {
            words.insert(words.begin(), config.program.string());
            return words;
        }
        words.insert(words.begin(), {config.wineRun.string(), config.boxPresser.string(), WinePath(BoxReport()),
                                     WinePath(config.program)});
        return words;
    }
    std::filesystem::path BoxReport() const { return Scratch() / "boxes"; }
};

TEST_F(ConsoleTest, TraceRunReadsCorrectlyLinesUpAndWaitsForAKeyAfterEachBanner) {
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const std::string server = Shown(Server("Broker"));
    // The Linux program prints its closing notice into the terminal, on standard error.
    const std::string notice = TheConfig().windows ? "" : "[Quovalinder] (information)\nСортировка закончена.\n\n";
    const std::string expected =
        Utf8(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() + Trace::FolderHeader(server) +
             Trace::ThreeRecordFile() + notice + Trace::End());

    TmuxSession terminal(Command({"debug", FolderWord(Terminal())}), kScreenWidth, kScreenHeight);

    ASSERT_TRUE(terminal.WaitFor(Utf8("Для продолжения нажать на \"ENTER\".")));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(terminal.Screen().find(Utf8("Путь к текущему каталогу:")), std::string::npos);
    EXPECT_EQ(terminal.Ending(), "");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("==== END ===="));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(terminal.Ending(), "");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("[exit "));
    EXPECT_EQ(terminal.Ending(), "[exit 0]");

    const std::string shown = terminal.Screen();
    const std::vector<std::string> screen = Between(Lines(shown), "==== START", "==== END");
    EXPECT_THAT(screen, testing::ElementsAreArray(Lines(expected))) << "The whole screen:\n" << shown;
    // A table row is as wide on the screen as the frame above it, the sign № taking one column.
    for (std::size_t i = 1; i < screen.size(); ++i) {
        if (screen[i].starts_with("|") && screen[i - 1].starts_with("+")) {
            EXPECT_EQ(ScreenWidth(screen[i]), ScreenWidth(screen[i - 1])) << screen[i];
        }
    }
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted({{"Broker/symbols.sel", ThreeRecords()}})), "");
    if (TheConfig().windows) {
        const UserRun reported = BoxPresserReport(BoxReport());
        EXPECT_EQ(reported.status, 0);
        EXPECT_EQ(reported.boxes, std::vector<Box>{NoticeBox()});
    }
}

}  // namespace
}  // namespace EndToEnd
