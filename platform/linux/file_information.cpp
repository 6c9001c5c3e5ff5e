// What is known of an open file, by its handle: its status, and the path it really has. The
// descriptor knows the file itself, not the name it was opened by, so a file opened through a
// symbolic link tells its target's path. Wine 8.0: the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "errors.h"
#include "file_handles.h"
#include "file_times.h"
#include "path_map.h"
#include "win32_api.h"

namespace Linux {

std::optional<std::string> PathOfDescriptor(int descriptor) {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
        if (length < 0) return std::nullopt;
        // A path that filled the buffer may have been cut.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace Linux

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information) {
    struct stat status {};
    if (!Linux::StatusOfFile(handle, status)) return FALSE;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto index = static_cast<std::uint64_t>(status.st_ino);
    // The layer opens no folders, so every handle is a file's.
    *information = {.dwFileAttributes = FILE_ATTRIBUTE_NORMAL,
                    .ftCreationTime = Linux::FileTimeOf(status.st_ctim),
                    .ftLastAccessTime = Linux::FileTimeOf(status.st_atim),
                    .ftLastWriteTime = Linux::FileTimeOf(status.st_mtim),
                    .dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev),
                    .nFileSizeHigh = Linux::HighPart(size),
                    .nFileSizeLow = Linux::LowPart(size),
                    .nNumberOfLinks = static_cast<DWORD>(status.st_nlink),
                    .nFileIndexHigh = Linux::HighPart(index),
                    .nFileIndexLow = Linux::LowPart(index)};
    return TRUE;
}

// Only the form the program asks for: the normalized path with its drive letter.
DWORD GetFinalPathNameByHandleA(HANDLE handle, LPSTR buffer, DWORD size, DWORD flags) {
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<Linux::OpenFile> file = Linux::FileOrInvalidHandle(handle);
    if (!file) return 0;
    const std::optional<std::string> path = Linux::PathOfDescriptor(file->descriptor);
    if (!path) {
        Linux::SetLastErrorFromErrno();
        return 0;
    }
    const std::string finalPath = "\\\\?\\" + Linux::ProgramPath(*path);
    const auto length = static_cast<DWORD>(finalPath.size());
    // Too small a buffer is told the size it needs, its terminating zero counted.
    if (length >= size) return length + 1;
    std::memcpy(buffer, finalPath.c_str(), finalPath.size() + 1);
    return length;
}
