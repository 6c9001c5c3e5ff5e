/*
 * Keeps one last-error value per thread and turns errno values into Windows codes by a linear
 * search of a table. Callers either store a code directly or have the current errno translated and
 * stored.
 */
#include "errors.h"

#include <cerrno>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

struct ErrnoRow {
    int error;
    DWORD code;
};

// ENOENT is absent: on a path it means 2 or 3 (path_errors.h), without one a missing folder.
constexpr ErrnoRow errnoRows[] = {
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EIO, ERROR_IO_DEVICE},
    {EEXIST, ERROR_FILE_EXISTS},
};

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

namespace Linux {

// Several errno values may share a code: ENOSPC, EDQUOT and EFBIG all give ERROR_DISK_FULL. A
// value without a row gives ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
    for (const ErrnoRow& row : errnoRows)
        if (row.error == error) return row.code;
    if (error == ENOENT) return ERROR_PATH_NOT_FOUND;
    return ERROR_GEN_FAILURE;
}

// Call this before anything else that may change errno.
void SetLastErrorFromErrno() { ::SetLastError(ErrorFromErrno(errno)); }

}  // namespace Linux
