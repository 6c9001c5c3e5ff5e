// What each operating system's part of the layer supplies beside the Win32 functions themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32.h"

#ifdef _WIN32
// Exported by user32 but declared in no public header.
extern "C" int WINAPI MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                                         WORD language, DWORD milliseconds);
extern "C" int WINAPI MessageBoxTimeoutW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type,
                                         WORD language, DWORD milliseconds);
#endif

namespace Sys {
enum class HelpWords;
}

namespace Native {
Sys::HelpWords HelpWordsOfThisProgram();
// A folder that the search for the user's terminals could not read, and the system's error number.
struct UnreadFolder {
    std::string folder;
    DWORD error;
};
// The user's application data folders as program paths, and where they were looked for.
struct UserApplicationData {
    std::vector<std::string> places;    // where they were looked for; '*' stands for every sub-folder
    std::vector<std::string> prefixes;  // the Wine prefixes they are in (Linux)
    std::vector<std::string> folders;
    std::vector<UnreadFolder> unread;
};
// The console's output code page, and the runtime's text conversion that goes with it.
BOOL WINAPI SetConsoleOutputCP(UINT codePage);
int ReadKey();
// The system's limit on the size of the files the process writes; the largest value when none.
std::uint64_t FileSizeLimit();
// Folder search whose names are ones a Windows name can be: never holding a backslash or a slash,
// which the program would take for separators. A name that the system's code page cannot spell,
// or spells with bytes that code page 1251 reads as other letters, is given as its short (8.3)
// name, by which the narrow calls reach it and which every text shows right; a name without a
// short name stays as the narrow search gives it, and is then not found.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry);
BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry);
// The path an open file has, in the same narrow form as the names of a search, so that it compares
// with the path the file was opened by.
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags);
// The system's message text in the program's code page 1251, which the box converts as a whole: on
// a system of another code page, the wide text converted (its letters that 1251 lacks by best fit).
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, va_list* arguments);
// The current folder in the system's code page, every name in it one that code page spells as
// code page 1251 does, else its short name (see FindFirstFileA); failing with
// ERROR_NO_UNICODE_TRANSLATION when a name on the way has no such form.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// A command-line word in code page 1251, as a Windows program of that code page receives it.
std::string CommandLineWord(const char* word);
std::string FolderWordToPath(const char* word);
// The helpers of the seam of the same names (sys.h).
std::vector<std::string> ApplicationDataFolders(const std::string& startFolder);
std::string InstallationFolderPath(const std::string& dataFolder, const std::string& namedFolder);
UserApplicationData AllApplicationDataFolders();
std::string ProgramText(std::u16string_view text);
bool KeepsStandardOutput();
// Whether the exit status tells scripts how the run ended (Linux); the exe's has always been 0.
bool ExitStatusTellsTheOutcome();
// Whether a word beginning with '/' is a path (Linux) rather than a switch such as /? (Windows).
bool SlashBeginsAPath();
std::string InUserCharacterSet(const std::string& text);
std::string LockFileOf(const std::string& path);
// Memory for the program's large buffers; nullptr when the system has none. Freeing is given the
// size that was asked for.
void* Allocate(std::size_t bytes) noexcept;
void Deallocate(void* memory, std::size_t bytes) noexcept;

// While one lives, every signal that can be held back is (on Linux all but SIGKILL, SIGSTOP and
// the faults a program's own instruction raises), so that none ends the program, nor stops it,
// part of the way through a write; they act as soon as it goes. Windows has no such signals.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() noexcept;
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    std::uint64_t heldHere_ = 0;  // the signals this one held, which were not held before it, by number
};
}  // namespace Native
