#include "../native.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "path_map.h"
#include "transcode.h"

namespace Native {
namespace {

int ReadOneByte() {
    unsigned char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

}  // namespace

// The Linux layer's console transcodes by itself (console.cpp).
BOOL WINAPI SetConsoleOutputCP(UINT codePage) { return ::SetConsoleOutputCP(codePage); }

// A key press on a terminal: one byte, not echoed, without waiting for a line.
int ReadKey() {
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return ReadOneByte();
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    const int key = ReadOneByte();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return key;
}

// The word comes in the locale's encoding, taken as UTF-8 (path_map.h). Written the Linux way,
// with '/' and no backslash, it is a file system path and becomes the program's backslash path; any
// other word is a Windows path already, whose names are turned into code page 1251.
std::string FolderWordToPath(const char* word) {
    const std::string text = word;
    if (text.find('/') != std::string::npos && text.find('\\') == std::string::npos) return Linux::ProgramPath(text);
    return Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(text));
}

}  // namespace Native
