#include "../native.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "path_map.h"

namespace Native {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t SignalSet(unsigned which) {
    sigset_t set;
    sigemptyset(&set);
    for (unsigned index = 0; index < std::size(kEndingSignals); ++index)
        if (which & (1u << index)) sigaddset(&set, kEndingSignals[index]);
    return set;
}

constexpr unsigned kAllEndingSignals = (1u << std::size(kEndingSignals)) - 1;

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

// A word written the Linux way, with '/', becomes the program's backslash path; any other word
// is already one.
std::string FolderWordToPath(const char* word) {
    const std::string text = word;
    if (text.find('/') == std::string::npos) return text;
    return Linux::ProgramPath(text);
}

// Only those that were not held already are let go afterwards, so that a caller's own holding stays.
EndingSignalsHeld::EndingSignalsHeld() noexcept {
    const sigset_t ending = SignalSet(kAllEndingSignals);
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &ending, &before) != 0) return;
    for (unsigned index = 0; index < std::size(kEndingSignals); ++index)
        if (!sigismember(&before, kEndingSignals[index])) heldHere_ |= 1u << index;
}

EndingSignalsHeld::~EndingSignalsHeld() {
    const sigset_t release = SignalSet(heldHere_);
    ::sigprocmask(SIG_UNBLOCK, &release, nullptr);
}

}  // namespace Native
