#include "../native.h"

#include "../sys.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "key_press.h"
#include "lock_files.h"
#include "path_map.h"
#include "process_start.h"
#include "short_names.h"
#include "transcode.h"
#include "user_locale.h"
#include "user_prefixes.h"
#include "wine_prefix.h"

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

// The Wine prefix that holds the folder of a program path.
std::optional<std::string> PrefixOf(const std::string& programPath) {
    const std::optional<std::string> fileSystemPath = Linux::FileSystemPath(programPath);
    return fileSystemPath ? Linux::PrefixHolding(*fileSystemPath) : std::nullopt;
}

}  // namespace

namespace Native {

// The Linux layer's console transcodes by itself (console.cpp).
BOOL WINAPI SetConsoleOutputCP(UINT codePage) { return ::SetConsoleOutputCP(codePage); }

int ReadKey() { return Linux::ReadKeyPress(); }

// The layer's code page is 1251.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, va_list* arguments) {
    return ::FormatMessageA(flags, source, messageId, languageId, buffer, size, arguments);
}

// The layer's own give names in that form already (file_information.cpp, current_folder.cpp).
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags) {
    return ::GetFinalPathNameByHandleA(file, path, size, flags);
}

// The layer's own gives a name that code page 1251 cannot spell by its short name already
// (current_folder.cpp).
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) { return ::GetCurrentDirectoryA(size, buffer); }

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

// The words come in the locale's encoding, taken as UTF-8 (path_map.h), and Wine hands a Windows
// program its command line in code page 1251 with best fit: "Débug" and "ＤＥＢＵＧ" are "Debug"
// and "DEBUG" there.
std::string CommandLineWord(const char* word) { return Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(word)); }

// A word that begins with '/' is a Linux path, whatever it holds, and becomes the program's
// backslash path with the drive Wine gives it (path_map.h), each name shown as a search shows it
// (a backslash in a name is '?'). Any other word is a Windows path already (Z:/tmp/x,
// C:\users\me, history\Demo, a relative a/b) and is kept as typed, in code page 1251, as the
// Windows program keeps it; its drive letter is one of the program's prefix (wine_prefix.h). One
// whose letters the code page lacks reaches its folder as the exe's does, by the short names of
// those names (the exe takes the word's UTF-16 form to the folder).
std::string FolderWordToPath(const char* word) {
    if (word[0] == '/') return Linux::ProgramPath(word);
    const std::string typed = CommandLineWord(word);
    const std::u16string wide = Linux::Utf16FromUtf8(word);
    if (Linux::Utf16FromCp1251(typed) == wide) return typed;
    return Linux::ReachableProgramPath(wide).value_or(typed);
}

std::vector<std::string> ApplicationDataFolders(const std::string& startFolder) {
    std::vector<std::string> folders;
    const std::optional<std::string> prefix = PrefixOf(startFolder);
    if (!prefix) return folders;
    for (const std::string& folder : Linux::ApplicationDataFoldersIn(*prefix)) folders.push_back(Linux::ProgramPath(folder));
    return folders;
}

UserApplicationData AllApplicationDataFolders() {
    const Linux::PrefixSearch search = Linux::FindUserPrefixes();
    UserApplicationData found;
    for (const std::string& place : search.places)
        found.places.push_back(Linux::ProgramPath(Linux::Child(place, "drive_c/users/*/AppData/Roaming")));
    for (const std::string& prefix : search.prefixes) {
        found.prefixes.push_back(Linux::ProgramPath(prefix));
        for (const std::string& folder : Linux::ApplicationDataFoldersIn(prefix))
            found.folders.push_back(Linux::ProgramPath(folder));
    }
    for (const Linux::PrefixSearch::Unread& unread : search.unread)
        found.unread.push_back({Linux::ProgramPath(unread.folder), Linux::ErrorFromErrno(unread.error)});
    return found;
}

std::string InstallationFolderPath(const std::string& dataFolder, const std::string& namedFolder) {
    const std::optional<std::string> prefix = PrefixOf(dataFolder);
    if (!prefix) return namedFolder;
    const std::optional<std::string> inPrefix =
        Linux::DrivePathInPrefix(*prefix, Linux::Utf8FromUtf16(Linux::Utf16FromCp1251(namedFolder)));
    return inPrefix ? Linux::ProgramPath(*inPrefix) : namedFolder;
}

// Wine 8.0's short name of a name depends on the name alone, so a path needs no folder for it.
std::string ProgramText(std::u16string_view text) {
    std::string path;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find_first_of(u"\\/", begin)) != std::u16string_view::npos; begin = end + 1)
        path += Linux::NarrowName(text.substr(begin, end - begin)) + static_cast<char>(text[end]);
    return path + Linux::NarrowName(text.substr(begin));
}

Sys::HelpWords HelpWordsOfThisProgram() {
    return Linux::LocaleIsRussian() ? Sys::HelpWords::LinuxInRussian : Sys::HelpWords::LinuxInEnglish;
}

std::string InUserCharacterSet(const std::string& text) { return Linux::InLocaleCharacterSet(text); }

bool KeepsStandardOutput() { return true; }

bool ExitStatusTellsTheOutcome() { return true; }

bool SlashBeginsAPath() { return true; }

std::string LockFileOf(const std::string& path) {
    const std::optional<std::string> fileSystemPath = Linux::FileSystemPath(path);
    const std::optional<std::string> lockFile = fileSystemPath ? Linux::LockFileBeside(*fileSystemPath) : std::nullopt;
    return lockFile ? Linux::ProgramPath(*lockFile) : std::string();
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
