// The layer's console on a terminal and redirected: code page 1251 output transcoded to UTF-8,
// control bytes shown as their pictures, message boxes on standard error, key reads without
// echo, and giving the terminal up.
#include <iconv.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/linux/terminal_text.h"
#include "platform/linux/transcode.h"
#include "platform/sys.h"
#include "support/linux/message_locale.h"
#include "support/linux/pseudo_terminal.h"
#include "support/linux/redirection.h"
#include "support/utf8.h"

namespace {

using Testing::CaptureFile;
using Testing::DescriptorSwap;
using Testing::Terminal;
using Testing::Utf8;

const char* const cyrillicText = "Сортировка закончена.";
const char8_t* const cyrillicTextUtf8 = u8"Сортировка закончена.";

// SetConsoleOutputCP(1251) lasts; the test puts standard output back to untranslated bytes.
struct CodePageReset {
    ~CodePageReset() { Sys::SetConsoleOutputCP(65001); }
};

TEST(LinuxConsole, CyrillicOutputReachesATerminalAsUtf8) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    std::string shown;
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const CodePageReset reset;
        Sys::SetConsoleTitleA("Quovalinder");
        Sys::SetConsoleOutputCP(1251);
        std::cout << cyrillicText << '\n' << std::flush;
        shown = terminal.Shown();
    }
    EXPECT_EQ(shown, "\033]0;Quovalinder\a" + Utf8(cyrillicTextUtf8) + "\n");
}

TEST(LinuxConsole, TheOneUndefinedByteOfTheCodePageShowsAsAQuestionMark) {
    EXPECT_EQ(Linux::Cp1251ToUtf8("\x98я\x98"), "?" + Utf8(u8"я") + "?");
}

// The layer's own table against the C library's converter, byte by byte.
TEST(LinuxConsole, EveryByteOfTheCodePageShowsAsTheCLibraryConvertsIt) {
    iconv_t converter = ::iconv_open("UTF-8", "CP1251");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (int code = 0; code < 256; ++code) {
        if (code == 0x98) continue;
        char in[1] = {static_cast<char>(code)};
        char out[8] = {};
        char* inNext = in;
        char* outNext = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(::iconv(converter, &inNext, &inLeft, &outNext, &outLeft), static_cast<std::size_t>(-1)) << code;
        EXPECT_EQ(Linux::Cp1251ToUtf8(std::string_view(in, 1)), std::string(out, outNext)) << "byte " << code;
    }
    ::iconv_close(converter);
}

TEST(LinuxConsole, RedirectedOutputKeepsTheCodePageBytes) {
    const CaptureFile capture;
    {
        const DescriptorSwap output(STDOUT_FILENO, capture.Descriptor());
        const CodePageReset reset;
        Sys::SetConsoleTitleA("Quovalinder");
        Sys::SetConsoleOutputCP(1251);
        std::cout << cyrillicText << '\n' << std::flush;
    }
    EXPECT_EQ(capture.Content(), std::string(cyrillicText) + "\n");
}

// In a file, in the character set of the user's locale: here code page 1251 itself.
TEST(LinuxConsole, ABoxIsWrittenToStandardErrorWithItsIcon) {
    const CaptureFile capture;
    {
        const Testing::MessageLocale locale("ru_RU.CP1251", nullptr, nullptr);
        const DescriptorSwap errors(STDERR_FILENO, capture.Descriptor());
        EXPECT_EQ(Sys::MessageBoxTimeoutA(nullptr, "\nfirst\nsecond", "Quovalinder.exe", 0x52010, 0, 0), IDOK);
        Sys::MessageBoxTimeoutA(nullptr, cyrillicText, "Quovalinder", 0x52040, 0, 0);
        Sys::MessageBoxTimeoutA(nullptr, "plain", "Caption", MB_OK, 0, 0);
    }
    EXPECT_EQ(capture.Content(), "[Quovalinder.exe] (error)\n\nfirst\nsecond\n\n"
                                 "[Quovalinder] (information)\n" + std::string(cyrillicText) + "\n\n"
                                 "[Caption]\nplain\n\n");
}

TEST(LinuxConsole, ABoxOnATerminalIsUtf8) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    {
        const DescriptorSwap errors(STDERR_FILENO, terminal.Slave());
        Sys::MessageBoxTimeoutA(nullptr, cyrillicText, "Quovalinder", MB_ICONINFORMATION, 0, 0);
    }
    EXPECT_EQ(terminal.Shown(), "[Quovalinder] (information)\n" + Utf8(cyrillicTextUtf8) + "\n\n");
}

// Names in files and folders may hold escape sequences; a terminal must show them, not obey them.
TEST(LinuxConsole, AControlByteReachesATerminalAsItsPicture) {
    const struct {
        std::string written;
        const char8_t* shown;
    } cases[] = {
        {"\033]0;title\a", u8"␛]0;title␇"},
        {"\033[2J\033[1;1H", u8"␛[2J␛[1;1H"},
        {"\033]52;c;aGk=\a", u8"␛]52;c;aGk=␇"},
        {"row\rover", u8"row␍over"},
        {"\r", u8"␍"},
        {"\r\r\n", u8"␍\n"},
        {"text\r\n", u8"text\n"},
        {"\n\n", u8"\n\n"},
        {"\t\b\x7F", u8"␉␈␡"},
        {std::string("a\0b", 3), u8"a␀b"},
        {"\x1F\x01", u8"␟␁"},
        {"я\033[31m\x98", u8"я␛[31m?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Linux::ForTerminal(c.written), Utf8(c.shown)) << testing::PrintToString(c.written);
}

TEST(LinuxConsole, OutputAndBoxesOnATerminalShowControlBytes) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    // 511 bytes and CR LF: the CR fills std::cout's 512-byte area, its LF comes after.
    const std::string longLine = std::string(511, 'a') + "\r\n";
    std::string shown;
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const DescriptorSwap errors(STDERR_FILENO, terminal.Slave());
        const CodePageReset reset;
        Sys::SetConsoleOutputCP(1251);
        std::cout << "|\033[1A\r|\n" << std::flush;
        std::cout << longLine << std::flush;
        Sys::MessageBoxTimeoutA(nullptr, "\033]0;x\a\r\n", "\033[2J", MB_ICONERROR, 0, 0);
        shown = terminal.Shown();
    }
    const std::string expected =
        Utf8(u8"|␛[1A␍|\n") + std::string(511, 'a') + "\n" + Utf8(u8"[␛[2J] (error)\n␛]0;x␇\n\n\n");
    EXPECT_EQ(shown, expected);
}

TEST(LinuxConsole, RedirectedOutputAndBoxesKeepControlBytes) {
    const CaptureFile capture;
    const std::string bytes("\033]0;x\a\r\n\t\x7F\0", 11);
    {
        const DescriptorSwap output(STDOUT_FILENO, capture.Descriptor());
        const DescriptorSwap errors(STDERR_FILENO, capture.Descriptor());
        const CodePageReset reset;
        Sys::SetConsoleOutputCP(1251);
        std::cout << bytes << std::flush;
        Sys::MessageBoxTimeoutA(nullptr, "\033[2J\r\n", "\a", MB_OK, 0, 0);
    }
    EXPECT_EQ(capture.Content(), bytes + "[\a]\n\033[2J\r\n\n\n");
}

// Whether the condition comes true within two seconds.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(LinuxConsole, AKeyFromATerminalIsReadAloneWithoutEcho) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    int key = 0;
    bool keyModeSeen = false;
    {
        const DescriptorSwap input(STDIN_FILENO, terminal.Slave());
        std::atomic<bool> keyRead = false;
        // The key comes once the read has set the terminal up, as echo happens when a key arrives;
        // a line end after a while releases a read that waits for a whole line, so nothing hangs.
        std::thread user([&] {
            keyModeSeen = WaitFor([&] { return (terminal.LocalModes() & ICANON) == 0; });
            terminal.Type("q");
            if (!WaitFor([&] { return keyRead.load(); })) terminal.Type("\n");
        });
        key = Sys::RealCalls().ReadKey();
        keyRead = true;
        user.join();
    }
    EXPECT_TRUE(keyModeSeen) << "the read switched the terminal out of line mode";
    EXPECT_EQ(key, 'q') << "no line end was needed";
    EXPECT_EQ(terminal.Shown(), "") << "the key was not echoed";
    EXPECT_EQ(terminal.LocalModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "modes restored";
}

// Reads two keys from the terminal; the i-th group of keys is typed once the i-th read has the
// terminal in key mode.
std::vector<int> ReadTwoKeys(const Terminal& terminal, const std::vector<std::string>& typedAtRead) {
    std::vector<int> keys;
    const DescriptorSwap input(STDIN_FILENO, terminal.Slave());
    std::atomic<std::size_t> reads = 0;
    std::thread user([&] {
        for (std::size_t i = 0; i < typedAtRead.size(); ++i) {
            WaitFor([&] { return reads == i && (terminal.LocalModes() & ICANON) == 0; });
            terminal.Type(typedAtRead[i]);
        }
        // Line ends release reads that wait for more than was typed, so that nothing hangs.
        if (!WaitFor([&] { return reads == 2; })) terminal.Type("\n\n");
    });
    for (int read = 0; read < 2; ++read) {
        keys.push_back(Sys::RealCalls().ReadKey());
        ++reads;
    }
    user.join();
    return keys;
}

// Each key is typed with the next one, x, right behind it, as fast typing or a paste gives them:
// a wait takes the whole key and nothing of the next.
TEST(LinuxConsole, AKeyWaitTakesOneWholeKeyPress) {
    const struct {
        const char* name;
        std::string key;
        int first;  // the byte ReadKey returns
    } cases[] = {
        {"letter", "q", 'q'},
        {"Enter", "\r", '\r'},
        {"Cyrillic letter", Utf8(u8"я"), 0xD1},
        {"euro sign", Utf8(u8"€"), 0xE2},
        {"character of four bytes", Utf8(u8"😀"), 0xF0},
        {"arrow", "\033[A", 0x1B},
        {"Ctrl and arrow", "\033[1;5C", 0x1B},
        {"F5", "\033[15~", 0x1B},
        {"F1", "\033OP", 0x1B},
        {"F1 of the Linux console", "\033[[A", 0x1B},
        {"Alt and letter", "\033a", 0x1B},
        {"Alt and Cyrillic letter", "\033" + Utf8(u8"ж"), 0x1B},
    };
    for (const auto& c : cases) {
        const Terminal terminal;
        ASSERT_TRUE(terminal.IsOpen());
        EXPECT_EQ(ReadTwoKeys(terminal, {c.key + "x"}), (std::vector<int>{c.first, 'x'})) << c.name;
        EXPECT_EQ(terminal.Shown(), "") << c.name << ": nothing echoed";
        EXPECT_EQ(terminal.LocalModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    }
}

TEST(LinuxConsole, EscapeAloneIsAKeyOfItsOwn) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    EXPECT_EQ(ReadTwoKeys(terminal, {"\033", "x"}), (std::vector<int>{0x1B, 'x'}));
}

TEST(LinuxConsole, AKeyFromRedirectedInputIsItsNextByteUntilTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::write(ends[1], "k", 1);
    ::close(ends[1]);
    int first = 0;
    int second = 0;
    {
        const DescriptorSwap input(STDIN_FILENO, ends[0]);
        first = Sys::RealCalls().ReadKey();
        second = Sys::RealCalls().ReadKey();
    }
    ::close(ends[0]);
    EXPECT_EQ(first, 'k');
    EXPECT_EQ(second, -1);
}

TEST(LinuxConsole, FreeingTheConsoleDetachesTheTerminalButNotRedirections) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const CaptureFile capture;
    ::write(capture.Descriptor(), "in", 2);
    ::lseek(capture.Descriptor(), 0, SEEK_SET);
    char read[2] = {};
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const DescriptorSwap input(STDIN_FILENO, capture.Descriptor());
        Sys::RealCalls().FreeConsole();
        ::write(STDOUT_FILENO, "lost", 4);
        ::read(STDIN_FILENO, read, 2);
    }
    EXPECT_EQ(terminal.Shown(), "") << "the terminal no longer receives output";
    EXPECT_EQ(std::string(read, 2), "in") << "redirected input is still there";
}

}  // namespace
