#include "../native.h"

#include <conio.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "../sys.h"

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

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    const HANDLE search = ::FindFirstFileA(pattern, entry);
    if (search != INVALID_HANDLE_VALUE) MakeNameWindowsCanHold(*entry);
    return search;
}

BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry) {
    const BOOL found = ::FindNextFileA(search, entry);
    if (found) MakeNameWindowsCanHold(*entry);
    return found;
}

std::string CommandLineWord(const char* word) { return word; }

std::string FolderWordToPath(const char* word) { return word; }

// Each user's own.
std::vector<std::string> ApplicationDataFolders(const std::string&) {
    const std::string applicationData = EnvironmentVariable("APPDATA");
    if (applicationData.empty()) return {};
    return {applicationData};
}

// The program looks where the terminal keeps its data folders, the user's own %APPDATA%; a
// portable installation is sorted by starting in its own folder.
UserApplicationData AllApplicationDataFolders() {
    UserApplicationData found;
    const std::string applicationData = EnvironmentVariable("APPDATA");
    found.places.push_back(applicationData.empty() ? "%APPDATA%" : applicationData);
    if (!applicationData.empty()) found.folders.push_back(applicationData);
    return found;
}

std::string InstallationFolderPath(const std::string&, const std::string& namedFolder) { return namedFolder; }

std::string ProgramText(std::u16string_view text) {
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<LPCWCH>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

bool KeepsStandardOutput() { return false; }

bool ExitStatusTellsTheOutcome() { return false; }

bool SlashBeginsAPath() { return false; }

std::string LockFileOf(const std::string&) { return {}; }

void* Allocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void Deallocate(void* memory, std::size_t) noexcept { ::operator delete(memory); }

EndingSignalsHeld::EndingSignalsHeld() noexcept = default;

EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace Native
