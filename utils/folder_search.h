// A folder search handle that closes itself, as every search the library starts must be closed
// on every path out of the function that started it.
#pragma once

#include "platform/win32.h"

namespace Utils {

class FolderSearch {
public:
    // Takes what FindFirstFileA returned; INVALID_HANDLE_VALUE means the search did not start.
    explicit FolderSearch(HANDLE handle) noexcept : handle_(handle) {}
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    bool Started() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

// Hidden and system folders are folders too.
inline bool IsFolder(const WIN32_FIND_DATAA& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace Utils
