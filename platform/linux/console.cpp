// The console of a Linux program is its terminal, if it has one.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "terminal_text.h"
#include "transcode.h"
#include "win32_api.h"

namespace {

constexpr UINT cyrillicCodePage = 1251;

// std::cout's bytes for a terminal, made terminal text (terminal_text.h) whenever std::cout
// flushes.
class TerminalOutput : public std::streambuf {
public:
    TerminalOutput() { setp(area_, area_ + sizeof area_); }

protected:
    int_type overflow(int_type byte) override {
        if (!Drain(true)) return traits_type::eof();
        if (!traits_type::eq_int_type(byte, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(byte);
            pbump(1);
        }
        return traits_type::not_eof(byte);
    }
    int sync() override { return Drain(false) ? 0 : -1; }

private:
    // A carriage return that fills the area may begin a CR LF line end, so when more text is
    // on its way it waits for the byte after it.
    bool Drain(bool moreToCome) {
        std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        const bool holdBack = moreToCome && pending.ends_with('\r');
        if (holdBack) pending.remove_suffix(1);
        const bool written = Linux::WriteAll(STDOUT_FILENO, Linux::ForTerminal(pending));
        setp(area_, area_ + sizeof area_);
        if (holdBack) sputc('\r');
        return written;
    }

    char area_[512];
};

// Never destroyed: std::cout flushes through it at exit, after static objects are gone.
TerminalOutput& TheTerminalOutput() {
    static auto* output = new TerminalOutput;
    return *output;
}

std::streambuf* rawOutput = nullptr;

void TranscodeStandardOutput(bool on) {
    const bool transcoding = rawOutput != nullptr;
    if (on == transcoding) return;
    std::cout.flush();
    if (on) {
        rawOutput = std::cout.rdbuf(&TheTerminalOutput());
    } else {
        std::cout.rdbuf(rawOutput);
        rawOutput = nullptr;
    }
}

void DetachFromTerminal(int descriptor) {
    if (!::isatty(descriptor)) return;
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return;
    ::dup2(nothing, descriptor);
    ::close(nothing);
}

}  // namespace

BOOL SetConsoleTitleA(LPCSTR title) {
    if (::isatty(STDOUT_FILENO) && title) {
        const std::string escape = "\033]0;" + Linux::ForTerminal(title) + "\a";
        Linux::WriteAll(STDOUT_FILENO, escape);
    }
    return TRUE;
}

// A redirected output keeps the raw bytes, as on Windows, where the code page concerns the console
// only. Any other code page sends the bytes unchanged, which suits 65001 on a UTF-8 terminal.
BOOL SetConsoleOutputCP(UINT codePage) {
    TranscodeStandardOutput(codePage == cyrillicCodePage && ::isatty(STDOUT_FILENO));
    return TRUE;
}

// As on Windows, only what belongs to the console goes: redirected input and output stay. The
// error output stays too, because message boxes are shown there.
BOOL FreeConsole() {
    std::cout.flush();
    DetachFromTerminal(STDIN_FILENO);
    DetachFromTerminal(STDOUT_FILENO);
    return TRUE;
}

// There is no console window to find or raise.
HWND FindWindowA(LPCSTR, LPCSTR) { return nullptr; }

BOOL SetWindowPos(HWND, HWND, int, int, int, int, UINT) {
    ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
