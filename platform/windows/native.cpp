#include "../native.h"

#include <conio.h>

#include <clocale>
#include <new>
#include <string>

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

std::string FolderWordToPath(const char* word) { return word; }

void* Allocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void Deallocate(void* memory, std::size_t) noexcept { ::operator delete(memory); }

EndingSignalsHeld::EndingSignalsHeld() noexcept = default;

EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace Native
