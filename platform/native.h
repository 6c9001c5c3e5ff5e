// What each operating system's part of the layer supplies beside the Win32 functions themselves.
#pragma once

#include <string>

#include "win32.h"

#ifdef _WIN32
// Exported by user32 but declared in no public header.
extern "C" int WINAPI MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                                         WORD language, DWORD milliseconds);
#endif

namespace Native {
// The console's output code page, and the runtime's text conversion that goes with it.
BOOL WINAPI SetConsoleOutputCP(UINT codePage);
int ReadKey();
std::string FolderWordToPath(const char* word);
}  // namespace Native
