#include "../native.h"

#include <conio.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// Wine hands a Windows program the name of a Unix folder as it stands, and a Unix name may hold a
// backslash (or a full-width slash, which Wine turns into a plain one): a folder named
// ..\..\victim in the terminal's history would lead the program out of the terminal to rewrite
// a file it never listed. No Windows name holds either byte, so both are shown as '?', as Wine
// shows a character the code page lacks; a path through such a name is then refused (error 123)
// and the name is never found.
void MakeNameWindowsCanHold(WIN32_FIND_DATAA& entry) {
    char* const name = entry.cFileName;
    const std::size_t length = ::strnlen(name, sizeof entry.cFileName);
    std::replace_if(name, name + length, [](char byte) { return byte == '\\' || byte == '/'; }, '?');
}

}  // namespace

namespace Native {

// The runtime turns the program's bytes into characters for a console by its own locale, not by
// the console's code page: Wine's console, in the C locale, shows code page 1251 as Latin-1.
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

std::string FolderWordToPath(const char* word) { return word; }

void* Allocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void Deallocate(void* memory, std::size_t) noexcept { ::operator delete(memory); }

EndingSignalsHeld::EndingSignalsHeld() noexcept = default;

EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace Native
