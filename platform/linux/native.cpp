#include "../native.h"

#include <signal.h>

#include <sys/resource.h>

#include <cstdint>
#include <limits>

#include "key_press.h"
#include "path_map.h"
#include "process_start.h"
#include "transcode.h"

namespace {

// Every program built on the layer links this member (the real-call table names its
// functions); the reference brings the start-up hook in with it.
[[gnu::used]] void (*const startHook)() = Linux::StartProcess;

// Signals 1 to 64 as the bits 0 to 63 of a number.
constexpr int kLastSignal = 64;

std::uint64_t Bit(int signal) { return std::uint64_t{1} << (signal - 1); }

sigset_t SignalSet(std::uint64_t which) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal <= kLastSignal; ++signal)
        if (which & Bit(signal)) sigaddset(&set, signal);
    return set;
}

// Everything but what cannot be held (SIGKILL, SIGSTOP) and what the program's own instructions
// raise (a fault held back while it recurs would hang the program, or end it anyway): the ending
// signals of every kind, the user, timer and real-time signals, and stopping from the terminal.
std::uint64_t HoldableSignals() {
    std::uint64_t holdable = 0;
    for (int signal = 1; signal <= kLastSignal; ++signal) holdable |= Bit(signal);
    for (const int unholdable : {SIGKILL, SIGSTOP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        holdable &= ~Bit(unholdable);
    return holdable;
}

}  // namespace

namespace Native {

// The Linux layer's console transcodes by itself (console.cpp).
BOOL WINAPI SetConsoleOutputCP(UINT codePage) { return ::SetConsoleOutputCP(codePage); }

int ReadKey() { return Linux::ReadKeyPress(); }

std::uint64_t FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    return limit.rlim_cur;
}

// The layer's own search gives names in code page 1251 in which a backslash of a Unix name
// already shows as '?' (find_files.cpp).
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) { return ::FindFirstFileA(pattern, entry); }

BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry) { return ::FindNextFileA(search, entry); }

// The word comes in the locale's encoding, taken as UTF-8 (path_map.h). Written the Linux way,
// with '/' and no backslash, it is a file system path and becomes the program's backslash path; any
// other word is a Windows path already, whose names are turned into code page 1251.
std::string FolderWordToPath(const char* word) {
    const std::string text = word;
    if (text.find('/') != std::string::npos && text.find('\\') == std::string::npos) return Linux::ProgramPath(text);
    return Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(text));
}

// Only those that were not held already are let go afterwards, so that a caller's own holding stays.
EndingSignalsHeld::EndingSignalsHeld() noexcept {
    const std::uint64_t holdable = HoldableSignals();
    const sigset_t held = SignalSet(holdable);
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &held, &before) != 0) return;
    for (int signal = 1; signal <= kLastSignal; ++signal)
        if ((holdable & Bit(signal)) && sigismember(&before, signal) == 0) heldHere_ |= Bit(signal);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    const sigset_t release = SignalSet(heldHere_);
    ::sigprocmask(SIG_UNBLOCK, &release, nullptr);
}

}  // namespace Native
