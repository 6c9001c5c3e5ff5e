// Names that hold escape sequences and other control bytes, shown by a trace run at a terminal:
// instrument names in the trace's tables, a folder name in the discovery lines. The terminal must receive them as visible text only, never as commands (a new title, a
// cleared screen, rows written over, the clipboard set).
#include <gtest/gtest.h>

#include <algorithm>

#include "config.h"
#include "pseudo_terminal.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

// UTF-8 bytes whatever the execution character set.
std::string Utf8Text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The sequence the program itself sends first, to title the terminal.
const char kTitle[] = "\033]0;Quovalinder\a";

// What reached the terminal after the title, with the terminal's own CR LF line ends as LF.
std::string AfterTitle(const std::string& received) {
    std::string text = received.substr(received.find(kTitle) == 0 ? sizeof kTitle - 1 : 0);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

bool HoldsControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return (code < 0x20 && byte != '\n') || code == 0x7F;
    });
}

class ControlBytesTest : public TerminalTest {
protected:
    void SetUp() override {
        if (TheConfig().windows)
            GTEST_SKIP() << "Wine's console drops ESC and BEL and lets CR act; this is how the Linux "
                            "program shows them";
    }

    // A trace run at a terminal, Enter pressed at both waits, that ends with this exit status;
    // everything the terminal received.
    std::string TraceRunAtTerminal(const std::filesystem::path& terminalFolder, int status = 0) {
        PseudoTerminal terminal;
        ChildProcess run({.words = {TheConfig().program.string(), "debug", terminalFolder.string()},
                          .folder = Scratch(),
                          .output = {},
                          .errors = {},
                          .terminal = terminal.ProgramSide()});
        EXPECT_TRUE(terminal.WaitForKeyMode());
        terminal.Type("\r");
        EXPECT_TRUE(terminal.WaitFor("==== END"));
        EXPECT_TRUE(terminal.WaitForKeyMode());
        terminal.Type("\r");
        EXPECT_EQ(run.Wait(), status);
        return terminal.Received();
    }
};

TEST_F(ControlBytesTest, InstrumentNamesReachTheTerminalAsVisibleText) {
    MakeSymbolFile(Server("Broker"), SymbolFile({"\033]0;owned\a", "\033[2J\033[H", "EUR\rUSD", "\033]52;c;aGk=\a",
                                                 "\033[3A\x7F\b", "GBPUSD"}));

    const std::string received = TraceRunAtTerminal(Terminal());

    ASSERT_TRUE(received.starts_with(kTitle));
    const std::string shown = AfterTitle(received);
    EXPECT_FALSE(HoldsControlBytes(shown)) << shown;
    for (const char8_t* name : {u8"␛]0;owned␇", u8"␛[2J␛[H", u8"EUR␍USD", u8"␛]52;c;aGk=␇", u8"␛[3A␡␈"})
        EXPECT_NE(shown.find(Utf8Text(name)), std::string::npos) << Utf8Text(name);
}

// The terminal's own folder has escape sequences in its name and no history folder: the name
// is shown in the discovery lines, and the run ends with an error box.
TEST_F(ControlBytesTest, AFolderNameReachesTheTerminalAsVisibleText) {
    const std::filesystem::path terminalFolder = Scratch() / "MetaTrader\033]0;owned\a\033[2J\r 4";
    std::filesystem::create_directories(terminalFolder);

    const std::string shown = AfterTitle(TraceRunAtTerminal(terminalFolder, 1));

    EXPECT_FALSE(HoldsControlBytes(shown)) << shown;
    const std::string name = Utf8Text(u8"MetaTrader␛]0;owned␇␛[2J␍ 4");
    EXPECT_NE(shown.find(name), std::string::npos) << shown;
    EXPECT_NE(shown.find("[Quovalinder.exe] (error)"), std::string::npos) << shown;
}

}  // namespace
}  // namespace EndToEnd
