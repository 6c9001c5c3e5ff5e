/*
 * Passes the program's system calls on through one replaceable table of function pointers,
 * Table(), which starts as a copy of the list in Real(). The wrappers whose failure can be planned
 * first ask the fault injector through Injected(); a planned failure returns the call's own
 * failure value with the last error already set, and otherwise the arguments go to the table's
 * entry. Two counters follow what the wrappers open and close. The helpers near the end that call
 * Native directly bypass the table, so swapping entries does not change them.
 */
#include "sys.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "fault.h"
#include "native.h"

namespace Sys {
namespace {

// Entries are matched to Sys::Calls by position alone. A misplaced entry of another type does not
// compile, but two of one type, such as EnterCriticalSection and LeaveCriticalSection, would trade
// places unnoticed.
const Calls& Real() {
    static const Calls real = {
    ::CreateFileA,
    ::GetFileSize,
    ::SetFilePointer,
    ::ReadFile,
    ::WriteFile,
    ::CloseHandle,
    ::GetFileInformationByHandle,
    Native::GetFinalPathNameByHandleA,
    ::FlushFileBuffers,
    ::DeleteFileA,
    ::MoveFileExA,
    ::GetFinalPathNameByHandleW,
    ::GetFileInformationByHandleEx,
    ::GetFileType,
    Native::FindFirstFileA,
    Native::FindNextFileA,
    ::FindClose,
    Native::GetCurrentDirectoryA,
    ::GetShortPathNameW,
    ::GetEnvironmentVariableA,
    ::GetLastError,
    ::SetLastError,
    Native::FormatMessageA,
    ::SetConsoleTitleA,
    Native::SetConsoleOutputCP,
    ::FreeConsole,
    ::FindWindowA,
    ::SetWindowPos,
    ::MessageBoxTimeoutA,
    ::MessageBoxTimeoutW,
    ::GetACP,
    ::MultiByteToWideChar,
    ::CharUpperBuffA,
    ::InitializeCriticalSectionAndSpinCount,
    ::EnterCriticalSection,
    ::LeaveCriticalSection,
    ::DeleteCriticalSection,
    ::CreateToolhelp32Snapshot,
    ::Process32First,
    ::Process32Next,
    ::OpenProcess,
    ::QueryFullProcessImageNameA,
    Native::ReadKey,
    Native::FileSizeLimit,
    };
    return real;
}

// Both counters start at zero before any static's constructor runs, so calls made before main are
// counted too.
std::uint32_t openFiles = 0;
std::uint32_t openSearches = 0;

// The planned failure for this call, with the last-error value already set as the system would.
const Fault::Plan* Injected(Fault::Call call) {
    // Null when nothing is planned for this call. A plan with Effect::Short comes back from here
    // as well: ReadFile and WriteFile look at the effect, while the other wrappers take any plan
    // as a plain failure.
    const Fault::Plan* plan = Fault::Strike(call);
    if (plan) Table().SetLastError(plan->error);
    return plan;
}

// Both values are needed, since the calls disagree on failure: OpenProcess gives nullptr,
// CreateFileA, FindFirstFileA and CreateToolhelp32Snapshot give INVALID_HANDLE_VALUE.
bool IsOpened(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The bytes left of a request after a planned shortage: 100 with shortBy 30 gives 70, and with
// shortBy 500 gives 0. Without the min the unsigned subtraction would wrap to a huge count and run
// past the caller's buffer.
DWORD Shortened(const Fault::Plan& plan, DWORD count) {
    return count - std::min<DWORD>(plan.shortBy, count);
}

// The code page of every text the program writes.

using WideText = std::basic_string<WCHAR>;

// A text of the program's code page in UTF-16; nothing when the system cannot convert it.
std::optional<WideText> FromProgramCodePage(LPCSTR text) {
    const std::string_view bytes = text ? text : "";
    // MultiByteToWideChar treats a length of 0 as an error, so an empty or null text is answered
    // here as a successful empty conversion.
    if (bytes.empty()) return WideText();
    const int length = static_cast<int>(bytes.size());
    // The first call, with no buffer, only asks for the size. The length is given explicitly, so
    // the result counts no terminator; the string adds its own for c_str(). Both calls go through
    // the wrapper, so a planned failure can strike either one.
    const int size = Sys::MultiByteToWideChar(kProgramCodePage, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    WideText wide(static_cast<std::size_t>(size), WCHAR{});
    if (Sys::MultiByteToWideChar(kProgramCodePage, 0, bytes.data(), length, wide.data(), size) != size) return std::nullopt;
    return wide;
}

}  // namespace

// A copy, so that tests can change entries while Real() keeps the originals; assigning RealCalls()
// to it undoes every swap. It is built on first use.
Calls& Table() {
    static Calls table = Real();
    return table;
}

const Calls& RealCalls() { return Real(); }

HANDLE CreateFileA(LPCSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    if (Injected(Fault::Call::CreateFileA)) return INVALID_HANDLE_VALUE;
    HANDLE file = Table().CreateFileA(path, desiredAccess, shareMode, security, creationDisposition,
                                    flagsAndAttributes, templateFile);
    if (IsOpened(file)) ++openFiles;
    return file;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    // INVALID_FILE_SIZE can also be the low half of a real size, so a caller that asks for the
    // high half must check the last error to tell them apart. The same holds for
    // INVALID_SET_FILE_POINTER below.
    if (Injected(Fault::Call::GetFileSize)) return INVALID_FILE_SIZE;
    return Table().GetFileSize(file, sizeHigh);
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    if (Injected(Fault::Call::SetFilePointer)) return INVALID_SET_FILE_POINTER;
    return Table().SetFilePointer(file, distance, distanceHigh, moveMethod);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    if (const Fault::Plan* plan = Injected(Fault::Call::ReadFile)) {
        // A short read is a real one with a smaller count: 4096 asked with shortBy 96 reads up to
        // 4000 bytes, moves the file position by what was read and returns the system's own
        // result. The caller learns of it only from the count.
        if (plan->effect == Fault::Effect::Short)
            return Table().ReadFile(file, buffer, Shortened(*plan, toRead), read, overlapped);
        if (read) *read = 0;
        return FALSE;
    }
    return Table().ReadFile(file, buffer, toRead, read, overlapped);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    // A program ended in the middle of its one write of a file would leave it half rewritten.
    const Native::EndingSignalsHeld held;
    if (const Fault::Plan* plan = Injected(Fault::Call::WriteFile)) {
        // A short write really puts the first part of the buffer in the file and can return TRUE,
        // so the caller has to compare written with toWrite.
        if (plan->effect == Fault::Effect::Short)
            return Table().WriteFile(file, buffer, Shortened(*plan, toWrite), written, overlapped);
        if (written) *written = 0;
        return FALSE;
    }
    return Table().WriteFile(file, buffer, toWrite, written, overlapped);
}

BOOL CloseHandle(HANDLE object) {
    // A planned failure returns before the system is asked, so the handle stays open and stays
    // counted.
    if (Injected(Fault::Call::CloseHandle)) return FALSE;
    const BOOL closed = Table().CloseHandle(object);
    // The check against zero keeps the count from wrapping to 4294967295 when a handle that was
    // never counted is closed.
    if (closed && openFiles > 0) --openFiles;
    return closed;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (Injected(Fault::Call::GetFileInformationByHandle)) return FALSE;
    return Table().GetFileInformationByHandle(file, information);
}

DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags) {
    if (Injected(Fault::Call::GetFinalPathNameByHandleA)) return 0;
    return Table().GetFinalPathNameByHandleA(file, path, size, flags);
}

BOOL FlushFileBuffers(HANDLE file) {
    if (Injected(Fault::Call::FlushFileBuffers)) return FALSE;
    return Table().FlushFileBuffers(file);
}

BOOL DeleteFileA(LPCSTR path) {
    if (Injected(Fault::Call::DeleteFileA)) return FALSE;
    return Table().DeleteFileA(path);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR renamed, DWORD flags) {
    if (Injected(Fault::Call::MoveFileExA)) return FALSE;
    return Table().MoveFileExA(existing, renamed, flags);
}

DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) {
    if (Injected(Fault::Call::GetFinalPathNameByHandleW)) return 0;
    return Table().GetFinalPathNameByHandleW(file, path, size, flags);
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    if (Injected(Fault::Call::GetFileInformationByHandleEx)) return FALSE;
    return Table().GetFileInformationByHandleEx(file, kind, information, size);
}

DWORD GetFileType(HANDLE file) {
    if (Injected(Fault::Call::GetFileType)) return FILE_TYPE_UNKNOWN;
    return Table().GetFileType(file);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    if (Injected(Fault::Call::FindFirstFileA)) return INVALID_HANDLE_VALUE;
    HANDLE search = Table().FindFirstFileA(pattern, entry);
    if (IsOpened(search)) ++openSearches;
    return search;
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA entry) {
    // FALSE also ends an ordinary search, with ERROR_NO_MORE_FILES; only the last error tells a
    // failure from the end. The search is still open either way and needs FindClose.
    if (Injected(Fault::Call::FindNextFileA)) return FALSE;
    return Table().FindNextFileA(search, entry);
}

BOOL FindClose(HANDLE search) {
    const BOOL closed = Table().FindClose(search);
    if (closed && openSearches > 0) --openSearches;
    return closed;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    if (Injected(Fault::Call::GetCurrentDirectoryA)) return 0;
    return Table().GetCurrentDirectoryA(size, buffer);
}

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
    if (Injected(Fault::Call::GetShortPathNameW)) return 0;
    return Table().GetShortPathNameW(longPath, shortPath, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    // 0 is also the length of a variable that is set but empty, so the last error decides here
    // too.
    if (Injected(Fault::Call::GetEnvironmentVariableA)) return 0;
    return Table().GetEnvironmentVariableA(name, buffer, size);
}

// The last-error pair never asks the injector: planned errors are themselves stored and read back
// through these two entries.
DWORD GetLastError() { return Table().GetLastError(); }

void SetLastError(DWORD code) { Table().SetLastError(code); }

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size) {
    if (Injected(Fault::Call::FormatMessageA)) return 0;
    // No insert arguments are ever passed, so a caller fetching a message whose text may hold
    // inserts such as %1 needs FORMAT_MESSAGE_IGNORE_INSERTS.
    return Table().FormatMessageA(flags, source, messageId, languageId, buffer, size, nullptr);
}

BOOL SetConsoleTitleA(LPCSTR title) { return Table().SetConsoleTitleA(title); }

BOOL SetConsoleOutputCP(UINT codePage) { return Table().SetConsoleOutputCP(codePage); }

BOOL FreeConsole() { return Table().FreeConsole(); }

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return Table().FindWindowA(className, windowName); }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return Table().SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
}

int MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language,
                       DWORD milliseconds) {
    // On a system whose code page is 1251 the narrow box is used directly. Elsewhere the box
    // normally goes out through the MessageBoxTimeoutW entry, so a test that catches boxes must
    // swap both entries. Text and caption must both convert, or the narrow box shows both.
    if (Sys::GetACP() != kProgramCodePage) {
        const std::optional<WideText> wideText = FromProgramCodePage(text);
        const std::optional<WideText> wideCaption = FromProgramCodePage(caption);
        // A text that cannot be converted is still shown, as the narrow box shows it.
        if (wideText && wideCaption)
            return Sys::MessageBoxTimeoutW(owner, wideText->c_str(), wideCaption->c_str(), type, language, milliseconds);
    }
    return Table().MessageBoxTimeoutA(owner, text, caption, type, language, milliseconds);
}

int MessageBoxTimeoutW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language,
                       DWORD milliseconds) {
    return Table().MessageBoxTimeoutW(owner, text, caption, type, language, milliseconds);
}

UINT GetACP() { return Table().GetACP(); }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR text, int size) {
    if (Injected(Fault::Call::MultiByteToWideChar)) return 0;
    return Table().MultiByteToWideChar(codePage, flags, bytes, byteCount, text, size);
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) { return Table().CharUpperBuffA(text, length); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
    if (Injected(Fault::Call::InitializeCriticalSectionAndSpinCount)) return FALSE;
    return Table().InitializeCriticalSectionAndSpinCount(section, spinCount);
}

// Entering, leaving and deleting return nothing, so there is no failure value to plan; only the
// initialization above can be made to fail.
void EnterCriticalSection(LPCRITICAL_SECTION section) { Table().EnterCriticalSection(section); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { Table().LeaveCriticalSection(section); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { Table().DeleteCriticalSection(section); }

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
    if (Injected(Fault::Call::CreateToolhelp32Snapshot)) return INVALID_HANDLE_VALUE;
    HANDLE snapshot = Table().CreateToolhelp32Snapshot(flags, processId);
    // Counted with the files because CloseHandle, which lowers that counter, closes snapshots too.
    if (IsOpened(snapshot)) ++openFiles;
    return snapshot;
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    if (Injected(Fault::Call::Process32First)) return FALSE;
    return Table().Process32First(snapshot, entry);
}

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    if (Injected(Fault::Call::Process32Next)) return FALSE;
    return Table().Process32Next(snapshot, entry);
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId) {
    if (Injected(Fault::Call::OpenProcess)) return nullptr;
    HANDLE process = Table().OpenProcess(desiredAccess, inheritHandle, processId);
    if (IsOpened(process)) ++openFiles;
    return process;
}

BOOL QueryFullProcessImageNameA(HANDLE process, DWORD flags, LPSTR path, PDWORD size) {
    if (Injected(Fault::Call::QueryFullProcessImageNameA)) return FALSE;
    return Table().QueryFullProcessImageNameA(process, flags, path, size);
}

int ReadKey() { return Table().ReadKey(); }

std::string CommandLineWord(const char* word) { return Native::CommandLineWord(word); }

std::uint64_t FileSizeLimit() { return Table().FileSizeLimit(); }

std::string FolderWordToPath(const char* word) { return Native::FolderWordToPath(word); }

std::vector<std::string> ApplicationDataFolders(const std::string& startFolder) {
    return Native::ApplicationDataFolders(startFolder);
}

UserApplicationData AllApplicationDataFolders() { return Native::AllApplicationDataFolders(); }

std::string InstallationFolderPath(const std::string& dataFolder, const std::string& namedFolder) {
    return Native::InstallationFolderPath(dataFolder, namedFolder);
}

std::string ProgramText(std::u16string_view text) { return Native::ProgramText(text); }

HelpWords HelpWordsOfThisProgram() { return Native::HelpWordsOfThisProgram(); }

std::string InUserCharacterSet(const std::string& text) { return Native::InUserCharacterSet(text); }

bool KeepsStandardOutput() { return Native::KeepsStandardOutput(); }

int ExitStatusAfterError() { return Native::ExitStatusTellsTheOutcome() ? 1 : 0; }

int ExitStatusAfterUnknownWord() { return Native::ExitStatusTellsTheOutcome() ? 2 : 0; }

int ExitStatusOfListsToSort() { return Native::ExitStatusTellsTheOutcome() ? 1 : 0; }

bool SlashBeginsAPath() { return Native::SlashBeginsAPath(); }

std::string LockFileOf(const std::string& path) { return Native::LockFileOf(path); }

std::uint32_t OpenFiles() { return openFiles; }

std::uint32_t OpenSearches() { return openSearches; }

void* Allocate(std::size_t bytes) {
    // Asks the injector directly rather than through Injected(), because failure is reported by an
    // exception and the last error plays no part.
    if (Fault::Strike(Fault::Call::Allocate)) throw std::bad_alloc();
    void* memory = Native::Allocate(bytes);
    // Native reports exhaustion with nullptr, while containers using Allocator expect an exception
    // and would otherwise build objects at a null address.
    if (!memory) throw std::bad_alloc();
    return memory;
}

void Deallocate(void* memory, std::size_t bytes) noexcept { Native::Deallocate(memory, bytes); }

}  // namespace Sys
