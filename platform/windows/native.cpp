#include "../native.h"

#include <conio.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../sys.h"
#include "narrow_names.h"

namespace {

// Wine 8.0 hands a Windows program the name of a Unix folder as it stands, and a Unix name may hold
// a backslash (or a full-width slash, which Wine turns into a plain one): a folder named
// ..\..\victim in the terminal's history would lead the program out of the terminal to rewrite
// a file it never listed. No Windows name holds either byte, so both are shown as '?', as Wine
// shows a character the code page lacks; a path through such a name is then refused (error 123)
// and the name is never found.
void MakeNameWindowsCanHold(WIN32_FIND_DATAA& entry) {
    char* const name = entry.cFileName;
    const std::size_t length = ::strnlen(name, sizeof entry.cFileName);
    std::replace_if(name, name + length, [](char byte) { return byte == '\\' || byte == '/'; }, '?');
}

// The variable's value, read through the seam so that a test can make the read fail; nothing when
// it is not set or cannot be read.
std::string EnvironmentVariable(const char* name) {
    std::string value(MAX_PATH, '\0');
    DWORD length = Sys::GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.resize(length);
        length = Sys::GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length >= value.size()) return {};
    }
    value.resize(length);
    return value;
}

// A folder path that the system gave in the narrow form, in the form that reaches the folder
// (narrow_names.h), given the same text in UTF-16; as given when the folder has no such form, or
// when the narrow text is not that text.
std::string ReachableFolder(const std::string& narrow, const std::wstring& wide) {
    if (Windows::SystemSpelling(wide) != narrow) return narrow;
    return Windows::NarrowPath(wide).value_or(narrow);
}

// A narrow path in the caller's buffer: too small a buffer gets nothing, and the answer is the size
// needed, its zero included.
DWORD CopyPath(const std::string& path, LPSTR buffer, DWORD size) {
    if (!buffer || path.size() >= size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

struct StartupInfo {
    int newMode;
};

}  // namespace

// The C runtime's command line in UTF-16, split as it splits the narrow one that main receives.
extern "C" int __cdecl __wgetmainargs(int* count, wchar_t*** words, wchar_t*** environment, int expandWildcards,
                                      StartupInfo* startup);

namespace {

// The UTF-16 form of one of main's words, the one the narrow word was made from; nothing for a text
// that is none of them.
std::optional<std::wstring> WideWord(const char* word) {
    int count = 0;
    wchar_t** words = nullptr;
    wchar_t** environment = nullptr;
    StartupInfo startup{0};
    if (__wgetmainargs(&count, &words, &environment, 0, &startup) != 0 || !words) return std::nullopt;
    for (int index = 1; index < count; ++index)
        if (Windows::SystemSpelling(words[index]) == word) return std::wstring(words[index]);
    return std::nullopt;
}

}  // namespace

namespace Native {

// The runtime turns the program's bytes into characters for a console by its own locale, not by
// the console's code page. Wine 8.0: its console, in the C locale, shows code page 1251 as Latin-1.
// Redirected output is written as raw bytes whatever the locale.
BOOL WINAPI SetConsoleOutputCP(UINT codePage) {
    const BOOL set = ::SetConsoleOutputCP(codePage);
    if (set) {
        std::string locale = ".";
        locale += std::to_string(codePage);
        std::setlocale(LC_CTYPE, locale.c_str());
    }
    return set;
}

int ReadKey() { return _getch(); }

std::uint64_t FileSizeLimit() { return std::numeric_limits<std::uint64_t>::max(); }

// The wide search, whose entries hold every name whole and its short name beside it. A pattern
// longer than a narrow path can be is left to the narrow search, which refuses it as it always has.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    const std::string narrow = pattern ? pattern : "";
    if (narrow.size() > MAX_PATH) {
        const HANDLE search = ::FindFirstFileA(pattern, entry);
        if (search != INVALID_HANDLE_VALUE) MakeNameWindowsCanHold(*entry);
        return search;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(Windows::SystemText(narrow).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return search;
    *entry = Windows::NarrowEntry(found);
    MakeNameWindowsCanHold(*entry);
    return search;
}

BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry) {
    WIN32_FIND_DATAW found{};
    if (!::FindNextFileW(search, &found)) return FALSE;
    *entry = Windows::NarrowEntry(found);
    MakeNameWindowsCanHold(*entry);
    return TRUE;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, va_list* arguments) {
    if (Sys::GetACP() == Sys::kProgramCodePage || !buffer || size == 0)
        return ::FormatMessageA(flags, source, messageId, languageId, buffer, size, arguments);
    std::wstring wide(size, L'\0');
    const DWORD length = ::FormatMessageW(flags, source, messageId, languageId, wide.data(), size, arguments);
    if (length == 0) return 0;
    const int bytes = ::WideCharToMultiByte(Sys::kProgramCodePage, 0, wide.data(), static_cast<int>(length), buffer,
                                            static_cast<int>(size - 1), nullptr, nullptr);
    buffer[std::max(bytes, 0)] = '\0';
    return static_cast<DWORD>(std::max(bytes, 0));
}

DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags) {
    const std::optional<std::wstring> wide =
        Windows::WideAnswer([&](LPWSTR text, DWORD room) { return ::GetFinalPathNameByHandleW(file, text, room, flags); });
    const std::optional<std::string> narrow = wide ? Windows::NarrowPath(*wide) : std::nullopt;
    return narrow ? CopyPath(*narrow, path, size) : ::GetFinalPathNameByHandleA(file, path, size, flags);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    const std::optional<std::wstring> wide = Windows::WideAnswer([](LPWSTR text, DWORD room) { return ::GetCurrentDirectoryW(room, text); });
    if (!wide) return ::GetCurrentDirectoryA(size, buffer);
    const std::optional<std::string> narrow = Windows::NarrowPath(*wide);
    return narrow ? CopyPath(*narrow, buffer, size) : 0;
}

std::string CommandLineWord(const char* word) { return word; }

// A folder dropped on the program, or typed, may hold letters the system's code page lacks; the
// runtime gives main their best fit, which names another folder or none.
std::string FolderWordToPath(const char* word) {
    const std::optional<std::wstring> wide = WideWord(word);
    return wide ? ReachableFolder(word, *wide) : word;
}

// The user's %APPDATA%, by a name the narrow calls can reach; empty when it is not set.
std::string ApplicationDataFolder() {
    const std::string narrow = EnvironmentVariable("APPDATA");
    if (narrow.empty()) return narrow;
    return ReachableFolder(narrow, Windows::WideAnswer([](LPWSTR value, DWORD room) {
                                       return ::GetEnvironmentVariableW(L"APPDATA", value, room);
                                   }).value_or(L""));
}

// Each user's own.
std::vector<std::string> ApplicationDataFolders(const std::string&) {
    const std::string applicationData = ApplicationDataFolder();
    if (applicationData.empty()) return {};
    return {applicationData};
}

// The program looks where the terminal keeps its data folders, the user's own %APPDATA%; a
// portable installation is sorted by starting in its own folder.
UserApplicationData AllApplicationDataFolders() {
    UserApplicationData found;
    const std::string applicationData = ApplicationDataFolder();
    found.places.push_back(applicationData.empty() ? "%APPDATA%" : applicationData);
    if (!applicationData.empty()) found.folders.push_back(applicationData);
    return found;
}

std::string InstallationFolderPath(const std::string&, const std::string& namedFolder) { return namedFolder; }

std::string ProgramText(std::u16string_view text) {
    const std::wstring wide(text.begin(), text.end());
    return Windows::NarrowPath(wide).value_or(Windows::SystemSpelling(wide));
}

Sys::HelpWords HelpWordsOfThisProgram() { return Sys::HelpWords::Windows; }

// The exe shows its help in a box, whose text goes through the box's own conversion.
std::string InUserCharacterSet(const std::string& text) { return text; }

bool KeepsStandardOutput() { return false; }

bool ExitStatusTellsTheOutcome() { return false; }

bool SlashBeginsAPath() { return false; }

std::string LockFileOf(const std::string&) { return {}; }

EndingSignalsHeld::EndingSignalsHeld() noexcept = default;

EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace Native
