// A handle of the system's (a file opened outside the library's FileHdd, a process, a process
// snapshot) that closes itself on every way out of the code that opened it.
#pragma once

#include "platform/sys.h"

class SystemHandle {
public:
    explicit SystemHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~SystemHandle() {
        if (Opened()) Sys::CloseHandle(handle_);
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    // A file or snapshot that could not be opened is INVALID_HANDLE_VALUE, a process null.
    bool Opened() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};
