// What the exe's user-interface calls cost its start under Wine, beside the Win32 floor, which
// loads no library but the kernel's: run with a step, the program does that much of what every
// run of the exe does with the user-interface library and nothing else.
//   0  nothing (a console program's start and end)
//   1  loads the library
//   2  also upper-cases a mode word with CharUpperBuffA, as the run does first
//   3  also shows the closing box with MessageBoxTimeoutA, as the run does last
// scripts/bench builds it as build/bench-windows/ui_library_cost.exe; bench/RESULTS.md times it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int step = argc > 1 ? std::atoi(argv[1]) : 0;
    if (step < 1) return 0;
    const HMODULE library = LoadLibraryA("user32.dll");
    if (!library) return 1;
    if (step >= 2) {
        const auto upperCase = reinterpret_cast<DWORD(WINAPI*)(LPSTR, DWORD)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CharUpperBuffA")));
        char word[] = "run";
        if (!upperCase) return 1;
        upperCase(word, sizeof word - 1);
    }
    if (step >= 3) {
        const auto box = reinterpret_cast<int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT, WORD, DWORD)>(
            reinterpret_cast<void*>(GetProcAddress(library, "MessageBoxTimeoutA")));
        if (!box) return 1;
        box(nullptr, "Сортировка закончена.", "Quovalinder", 0x52040, 0, 0);
    }
    return 0;
}
