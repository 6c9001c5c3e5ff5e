// The seam between the program and the operating system. The application and the library call
// the system only through these functions; each one reports to the fault injector (fault.h)
// and then calls the entry of the table below, which holds the real function by default.
// Tests may swap table entries (message boxes, key reads) the way SQLite swaps aSyscall[].
//
// A new system call touches seven places (HACKING.md, "Adding a system call"):
//   1. its entry in Sys::Calls below, of the call's exact Win32 type;
//   2. its wrapper's declaration below, with the Win32 name and parameters;
//   3. the real function in Real() in sys.cpp, at the same place as in Sys::Calls;
//   4. the wrapper's body in sys.cpp: Injected(Fault::Call::...) fails it as the system would,
//      else it calls through Table();
//   5. its value in Fault::Call (fault.h), before Count;
//   6. its declaration in linux/win32_api.h, with the types and constants it needs;
//   7. its Linux body, in the linux/ file of its concern, with Windows' results and error numbers.
// Then the fault matrix (tests/unit/fault_matrix_test.cpp) must reach it, with its exact box text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "native.h"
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
    BOOL(WINAPI* FlushFileBuffers)(HANDLE);
    BOOL(WINAPI* DeleteFileA)(LPCSTR);
    BOOL(WINAPI* MoveFileExA)(LPCSTR, LPCSTR, DWORD);
    DWORD(WINAPI* GetFinalPathNameByHandleW)(HANDLE, LPWSTR, DWORD, DWORD);
    BOOL(WINAPI* GetFileInformationByHandleEx)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    DWORD(WINAPI* GetFileType)(HANDLE);
    HANDLE(WINAPI* FindFirstFileA)(LPCSTR, LPWIN32_FIND_DATAA);
    BOOL(WINAPI* FindNextFileA)(HANDLE, LPWIN32_FIND_DATAA);
    BOOL(WINAPI* FindClose)(HANDLE);
    DWORD(WINAPI* GetCurrentDirectoryA)(DWORD, LPSTR);
    DWORD(WINAPI* GetShortPathNameW)(LPCWSTR, LPWSTR, DWORD);
    DWORD(WINAPI* GetEnvironmentVariableA)(LPCSTR, LPSTR, DWORD);
    DWORD(WINAPI* GetLastError)();
    void(WINAPI* SetLastError)(DWORD);
    DWORD(WINAPI* FormatMessageA)(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*);
    BOOL(WINAPI* SetConsoleTitleA)(LPCSTR);
    BOOL(WINAPI* SetConsoleOutputCP)(UINT);
    BOOL(WINAPI* FreeConsole)();
    HWND(WINAPI* FindWindowA)(LPCSTR, LPCSTR);
    BOOL(WINAPI* SetWindowPos)(HWND, HWND, int, int, int, int, UINT);
    int(WINAPI* MessageBoxTimeoutA)(HWND, LPCSTR, LPCSTR, UINT, WORD, DWORD);
    int(WINAPI* MessageBoxTimeoutW)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);
    UINT(WINAPI* GetACP)();
    int(WINAPI* MultiByteToWideChar)(UINT, DWORD, LPCSTR, int, LPWSTR, int);
    DWORD(WINAPI* CharUpperBuffA)(LPSTR, DWORD);
    BOOL(WINAPI* InitializeCriticalSectionAndSpinCount)(LPCRITICAL_SECTION, DWORD);
    void(WINAPI* EnterCriticalSection)(LPCRITICAL_SECTION);
    void(WINAPI* LeaveCriticalSection)(LPCRITICAL_SECTION);
    void(WINAPI* DeleteCriticalSection)(LPCRITICAL_SECTION);
    HANDLE(WINAPI* CreateToolhelp32Snapshot)(DWORD, DWORD);
    BOOL(WINAPI* Process32First)(HANDLE, LPPROCESSENTRY32);
    BOOL(WINAPI* Process32Next)(HANDLE, LPPROCESSENTRY32);
    HANDLE(WINAPI* OpenProcess)(DWORD, BOOL, DWORD);
    BOOL(WINAPI* QueryFullProcessImageNameA)(HANDLE, DWORD, LPSTR, PDWORD);
    int (*ReadKey)();  // one key press from the console, without echo
    // The largest size up to which the process may write a file: the system's limit on the size of
    // the files it writes (RLIMIT_FSIZE, `ulimit -f`) on Linux; on Windows there is none.
    std::uint64_t (*FileSizeLimit)();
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
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileExA(LPCSTR existing, LPCSTR renamed, DWORD flags);
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size);
// Whether a handle is of a file or folder on a disk, a pipe (a FIFO) or a character device.
DWORD GetFileType(HANDLE file);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry);
BOOL FindClose(HANDLE search);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// The short (8.3) form of an existing path, for a name the narrow calls cannot spell.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
DWORD GetLastError();
void SetLastError(DWORD code);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size);
BOOL SetConsoleTitleA(LPCSTR title);
BOOL SetConsoleOutputCP(UINT codePage);
BOOL FreeConsole();
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The program's boxes. Their texts are code page 1251; where the system's code page for programs
// without Unicode is another, the narrow box would show them in that one, so the text is
// converted to UTF-16 and shown by the wide box (MessageBoxTimeoutW) instead.
int MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language,
                       DWORD milliseconds);
int MessageBoxTimeoutW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language,
                       DWORD milliseconds);
// The system's code page for programs without Unicode (the ANSI code page).
UINT GetACP();
// The code page the program's own texts are written in, whatever the system's is.
constexpr UINT kProgramCodePage = 1251;
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR text, int size);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
BOOL QueryFullProcessImageNameA(HANDLE process, DWORD flags, LPSTR path, PDWORD size);
int ReadKey();
std::uint64_t FileSizeLimit();

// While one lives, no signal that can be held back ends or stops the program (Linux): what a write
// of the user's files begins is carried to its end.
using SignalsHeld = Native::EndingSignalsHeld;

// A command-line word as the program reads it, in code page 1251. On Windows it is the word
// itself; on Linux the UTF-8 word converted as Wine converts a Windows program's command line.
std::string CommandLineWord(const char* word);
// The folder word of the command line as a program path. On Windows it is the word itself; on
// Linux a word beginning with '/' is a Linux path, turned into the backslash path that the
// program speaks, and any other word is kept as CommandLineWord gives it.
std::string FolderWordToPath(const char* word);

// The users' application data folders, in which programs keep their own data, as program paths:
// on Windows %APPDATA% (none when it is not set); on Linux the AppData\Roaming folder of every
// user of the Wine prefix that holds the start folder who has one, by user name.
std::vector<std::string> ApplicationDataFolders(const std::string& startFolder);
// Every application data folder of this user, where --all looks for the terminals: on Windows
// %APPDATA%; on Linux that of every user of each Wine prefix of this user (linux/user_prefixes.h).
using UserApplicationData = Native::UserApplicationData;
using UnreadFolder = Native::UnreadFolder;
UserApplicationData AllApplicationDataFolders();
// The installation folder that a data folder's origin.txt names (a Windows path such as
// C:\Program Files (x86)\MetaTrader 4, in the program's code page) as a program path: on Linux
// the path it has inside the Wine prefix that holds the data folder, so that it compares with the
// program's other paths. A path the prefix gives no meaning stays as it is.
std::string InstallationFolderPath(const std::string& dataFolder, const std::string& namedFolder);
// A path in UTF-16 (what origin.txt names) in the narrow form of the program's other paths: each
// name that the code page cannot spell by its short name, as a search lists it (for the exe, when
// the folder exists); otherwise a character the code page lacks becomes what the system makes of it.
std::string ProgramText(std::u16string_view text);
// The words of the help: the exe's, in Russian and of Windows (%APPDATA%, a folder dragged onto
// the program); the Linux program's, of Linux (a folder path, WINEPREFIX), in Russian when the
// user's locale is a Russian one and in English otherwise.
enum class HelpWords { Windows, LinuxInRussian, LinuxInEnglish };
HelpWords HelpWordsOfThisProgram();
// A text of the program's code page as the user's system shows text written to its standard
// output: unchanged for the exe; for the Linux program in the character set of the user's locale,
// on a terminal, a pipe or a file alike.
std::string InUserCharacterSet(const std::string& text);
// Whether standard output still reaches the user after the console is released: a Linux program
// keeps the terminal or pipe it was started with, a Windows program's console is gone.
bool KeepsStandardOutput();
// The lock file by which another run holds the file of a path, as a program path, where a file
// system keeps no locks and the Linux program guards a file so (see linux/lock_files.h); empty
// when none stands beside it, and always for the Windows program, which has none.
std::string LockFileOf(const std::string& path);
// The exit status of a run that ended with an error box: 0 for the Windows program, whose
// status has always been 0; 1 for the Linux program, for scripts and cron.
int ExitStatusAfterError();
// The exit status of a command line whose first word the program does not know: 2 for the Linux
// program, as command-line tools give for a usage error; 0 for the Windows program.
int ExitStatusAfterUnknownWord();
// The exit status of a preview that found lists a run would change: 1 for the Linux program, as
// format checkers give, so that a script can tell; 0 for the Windows program.
int ExitStatusOfListsToSort();
// Whether a word beginning with '/' is a path, as for the Linux program, rather than a switch
// such as /? of the Windows program.
bool SlashBeginsAPath();

// What the wrappers opened and have not yet closed, for leak checks: the handles that CloseHandle
// closes (files, process snapshots and processes), and folder searches.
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
