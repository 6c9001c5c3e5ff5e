// The seam between the program and the operating system. The application and the library call
// the system only through these functions; each one reports to the fault injector (fault.h)
// and then calls the entry of the table below, which holds the real function by default.
// Tests may swap table entries (message boxes, key reads) the way SQLite swaps aSyscall[].
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "win32.h"

namespace Sys {

struct Calls {
    HANDLE(WINAPI* CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    DWORD(WINAPI* GetFileSize)(HANDLE, LPDWORD);
    DWORD(WINAPI* SetFilePointer)(HANDLE, LONG, PLONG, DWORD);
    BOOL(WINAPI* ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* CloseHandle)(HANDLE);
    BOOL(WINAPI* GetFileInformationByHandle)(HANDLE, LPBY_HANDLE_FILE_INFORMATION);
    DWORD(WINAPI* GetFinalPathNameByHandleA)(HANDLE, LPSTR, DWORD, DWORD);
    DWORD(WINAPI* GetFinalPathNameByHandleW)(HANDLE, LPWSTR, DWORD, DWORD);
    BOOL(WINAPI* GetFileInformationByHandleEx)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    HANDLE(WINAPI* FindFirstFileA)(LPCSTR, LPWIN32_FIND_DATAA);
    BOOL(WINAPI* FindNextFileA)(HANDLE, LPWIN32_FIND_DATAA);
    BOOL(WINAPI* FindClose)(HANDLE);
    DWORD(WINAPI* GetCurrentDirectoryA)(DWORD, LPSTR);
    DWORD(WINAPI* GetLastError)();
    void(WINAPI* SetLastError)(DWORD);
    DWORD(WINAPI* FormatMessageA)(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*);
    BOOL(WINAPI* SetConsoleTitleA)(LPCSTR);
    BOOL(WINAPI* SetConsoleOutputCP)(UINT);
    BOOL(WINAPI* FreeConsole)();
    HWND(WINAPI* FindWindowA)(LPCSTR, LPCSTR);
    BOOL(WINAPI* SetWindowPos)(HWND, HWND, int, int, int, int, UINT);
    int(WINAPI* MessageBoxTimeoutA)(HWND, LPCSTR, LPCSTR, UINT, WORD, DWORD);
    DWORD(WINAPI* CharUpperBuffA)(LPSTR, DWORD);
    BOOL(WINAPI* InitializeCriticalSectionAndSpinCount)(LPCRITICAL_SECTION, DWORD);
    void(WINAPI* EnterCriticalSection)(LPCRITICAL_SECTION);
    void(WINAPI* LeaveCriticalSection)(LPCRITICAL_SECTION);
    void(WINAPI* DeleteCriticalSection)(LPCRITICAL_SECTION);
    int (*ReadKey)();  // one key press from the console, without echo
};

// The table every wrapper calls through; it starts with the real functions. A function rather
// than a variable, because the library's statics call the system before main.
Calls& Table();
// The real functions, for restoring the table.
const Calls& RealCalls();

HANDLE CreateFileA(LPCSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE object);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags);
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry);
BOOL FindClose(HANDLE search);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD GetLastError();
void SetLastError(DWORD code);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size);
BOOL SetConsoleTitleA(LPCSTR title);
BOOL SetConsoleOutputCP(UINT codePage);
BOOL FreeConsole();
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
int MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language,
                       DWORD milliseconds);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
int ReadKey();

// The folder word of the command line as a program path. On Windows it is the word itself; on
// Linux a word written with '/' is turned into the backslash path that the program speaks.
std::string FolderWordToPath(const char* word);

// Files and searches that the wrappers opened and have not yet closed, for leak checks.
std::uint32_t OpenFiles();
std::uint32_t OpenSearches();

// Memory for the program's large buffers, failing like the system when a test says so.
void* Allocate(std::size_t bytes);
// Freeing is given the size that Allocate was asked for.
void Deallocate(void* memory, std::size_t bytes) noexcept;

template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { Deallocate(memory, count * sizeof(T)); }
    // A resize leaves the slots it adds as the memory holds them: the records are read into every
    // one of them before anything looks at it, and clearing them first costs a pass over memory.
    template <class U>
    void construct(U* slot) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(slot)) U;
    }
    template <class U, class... Arguments>
    void construct(U* slot, Arguments&&... arguments) {
        ::new (static_cast<void*>(slot)) U(std::forward<Arguments>(arguments)...);
    }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
};

}  // namespace Sys
