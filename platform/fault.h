// Fault injection for tests: make the N-th call of a system function fail with a chosen error
// code, or make a read or write come up short, the way SQLite's test VFS simulates I/O errors.
// Every wrapper in sys.h reports its call here; with nothing armed that costs one counter.
#pragma once

#include <cstdint>

namespace Fault {

// The system calls that can be made to fail. Any counts every one of them in one sequence,
// for the countdown test that fails call 1, 2, 3, ... of a whole run.
enum class Call : std::uint8_t {
    Any,
    CreateFileA,
    GetFileSize,
    SetFilePointer,
    ReadFile,
    WriteFile,
    CloseHandle,
    GetFileInformationByHandle,
    GetFinalPathNameByHandleA,
    FlushFileBuffers,
    DeleteFileA,
    MoveFileExA,
    GetFinalPathNameByHandleW,
    GetFileInformationByHandleEx,
    GetFileType,
    FindFirstFileA,
    FindNextFileA,
    GetCurrentDirectoryA,
    GetShortPathNameW,
    GetEnvironmentVariableA,
    FormatMessageA,
    InitializeCriticalSectionAndSpinCount,
    CreateToolhelp32Snapshot,
    Process32First,
    Process32Next,
    OpenProcess,
    QueryFullProcessImageNameA,
    MultiByteToWideChar,
    Allocate,
    Count
};

enum class Effect : std::uint8_t {
    Fail,   // the call fails as the system would, with the planned last-error code
    Short,  // ReadFile or WriteFile succeeds but moves shortBy bytes fewer than asked
};

struct Plan {
    Call call = Call::Any;
    std::uint64_t nth = 1;  // 1 is the first call of that kind made after Arm
    std::uint32_t error = 0;
    Effect effect = Effect::Fail;
    std::uint32_t shortBy = 1;
};

// Arms one fault and restarts the call counts.
void Arm(const Plan& plan);
// Disarms the fault; the call counts stay readable.
void Disarm();
// Whether the armed fault has struck since Arm.
bool Fired();
// Calls of that kind (of every kind, for Any) made since the last Arm.
std::uint64_t Calls(Call call);

// Used by the wrappers: counts one call and returns the plan when this call is to be faulted.
const Plan* Strike(Call call);

}  // namespace Fault
