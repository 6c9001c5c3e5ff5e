// What makes a change of a file outlast the program: flushing it to the disk, removing a file and
// giving one another name.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "errors.h"
#include "file_handles.h"
#include "path_errors.h"
#include "path_map.h"
#include "win32_api.h"

BOOL FlushFileBuffers(HANDLE handle) {
    const std::optional<Linux::OpenFile> file = Linux::FileOrInvalidHandle(handle);
    if (!file) return FALSE;
    // As on Windows, only a handle that may write has anything to flush.
    if (!file->canWrite) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The file's data and what reading it back needs (its size, where its blocks are); its times
    // are of no use to a reader after a power cut and reach the disk in their own time. A new
    // file's name is its folder's, which is flushed as a handle of its own, as on Windows (Wine
    // 8.0: the flush of a file is an fsync of the file alone, and that of a folder an fsync of the
    // folder). fdatasync flushes a folder as fsync does.
    if (::fdatasync(file->descriptor) != 0) {
        Linux::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    const std::optional<std::string> fileSystemPath = Linux::FileSystemPath(path ? path : "");
    if (!fileSystemPath) return FALSE;
    if (::unlink(fileSystemPath->c_str()) != 0) {
        Linux::SetLastErrorFromErrno(*fileSystemPath);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR renamed, DWORD flags) {
    const std::optional<std::string> from = Linux::FileSystemPath(existing ? existing : "");
    if (!from) return FALSE;
    const std::optional<std::string> to = Linux::FileSystemPath(renamed ? renamed : "");
    if (!to) return FALSE;
    const unsigned replacing = (flags & MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), replacing) == 0) return TRUE;
    if (errno == EEXIST)
        ::SetLastError(ERROR_ALREADY_EXISTS);
    else
        Linux::SetLastErrorFromErrno(*from);
    return FALSE;
}
