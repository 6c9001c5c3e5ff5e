/*
 * Swaps six process calls of the call table for functions that answer from one list in file-level
 * state, and puts the saved table back on destruction. The handles given out are made-up numbers:
 * Process turns an index into a handle, IndexOf turns it back, and Close uses that to tell the
 * list's handles from real ones. List, cursor and counter are shared by all instances, so a second
 * ProcessList made while one lives would overwrite the first one's.
 */
#include "process_list.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace Testing {
namespace {

constexpr std::uintptr_t kSnapshot = 0x5A5A0;
constexpr std::uintptr_t kFirstProcess = 0x6B6B0;
constexpr DWORD kFirstProcessId = 1000;

std::vector<ListedProcess> processes;
std::size_t next = 0;
std::size_t opened = 0;
BOOL(WINAPI* closeOthers)(HANDLE) = nullptr;

// The inverse of Process: 0x6B6B8 is 8 above the base and gives index 2, while a value below the
// base, off the step of 4 or past the list gives nothing.
std::optional<std::size_t> IndexOf(HANDLE process) {
    const auto value = reinterpret_cast<std::uintptr_t>(process);
    if (value < kFirstProcess || (value - kFirstProcess) % 4 != 0) return std::nullopt;
    const std::size_t index = (value - kFirstProcess) / 4;
    if (index >= processes.size()) return std::nullopt;
    return index;
}

HANDLE WINAPI TakeSnapshot(DWORD, DWORD) { return ProcessList::Snapshot(); }

BOOL WINAPI NextProcess(HANDLE, LPPROCESSENTRY32 entry) {
    if (next >= processes.size()) {
        Sys::SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const ListedProcess& process = processes[next];
    entry->th32ProcessID = kFirstProcessId + static_cast<DWORD>(next);
    std::memset(entry->szExeFile, 0, sizeof entry->szExeFile);
    std::memcpy(entry->szExeFile, process.name.c_str(), process.name.size());
    ++next;
    return TRUE;
}

BOOL WINAPI FirstProcess(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    next = 0;
    return NextProcess(snapshot, entry);
}

HANDLE WINAPI Open(DWORD, BOOL, DWORD processId) {
    // Ids count up from 1000, so 1002 is index 2. An id below 1000 wraps round to a huge index,
    // for which at() throws.
    const std::size_t index = processId - kFirstProcessId;
    if (!processes.at(index).opens) {
        Sys::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ++opened;
    return ProcessList::Process(index);
}

BOOL WINAPI ImageName(HANDLE process, DWORD, LPSTR path, PDWORD size) {
    const std::string& image = processes.at(*IndexOf(process)).imagePath;
    // The buffer must also hold the NUL: a path of 10 characters needs a size of at least 11, and
    // the size handed back is 10.
    if (image.size() >= *size) {
        Sys::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(path, image.c_str(), image.size() + 1);
    *size = static_cast<DWORD>(image.size());
    return TRUE;
}

BOOL WINAPI Close(HANDLE handle) {
    if (handle == ProcessList::Snapshot() || IndexOf(handle)) return TRUE;
    return closeOthers(handle);
}

}  // namespace

ProcessList::ProcessList(std::vector<ListedProcess> listed) : saved_(Sys::Table()) {
    processes = std::move(listed);
    next = 0;
    opened = 0;
    // Kept apart from the table, because Close passes every handle that is not the list's own on
    // to it.
    closeOthers = saved_.CloseHandle;
    Sys::Calls& table = Sys::Table();
    table.CreateToolhelp32Snapshot = TakeSnapshot;
    table.Process32First = FirstProcess;
    table.Process32Next = NextProcess;
    table.OpenProcess = Open;
    table.QueryFullProcessImageNameA = ImageName;
    table.CloseHandle = Close;
}

ProcessList::~ProcessList() { Sys::Table() = saved_; }

HANDLE ProcessList::Snapshot() { return reinterpret_cast<HANDLE>(kSnapshot); }

HANDLE ProcessList::Process(std::size_t index) { return reinterpret_cast<HANDLE>(kFirstProcess + 4 * index); }

std::size_t ProcessList::Opened() { return opened; }

}  // namespace Testing
