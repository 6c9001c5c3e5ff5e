// The handles that CreateFileA gives out, each standing for one open file descriptor. Handle
// values are multiples of 4 and never 0 or INVALID_HANDLE_VALUE, as on Windows. Only handles
// in this table are valid, so a stale handle never reaches a descriptor that someone else (a
// stream, another library) has been given since.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "win32_api.h"

namespace Linux {

struct OpenFile {
    int descriptor;
    bool canRead;
    bool canWrite;
    bool writeThrough;  // FILE_FLAG_WRITE_THROUGH: every write reaches the disk before it returns
};

HANDLE AddFile(const OpenFile& file);
// The file behind a handle; none for a handle that is not open.
std::optional<OpenFile> FindFile(HANDLE handle);
// The same for a call on the handle: none sets the last error to ERROR_INVALID_HANDLE.
std::optional<OpenFile> FileOrInvalidHandle(HANDLE handle);
// The status of the file behind a handle; false, with the last error set, when the handle is not
// open or the system cannot tell.
bool StatusOfFile(HANDLE handle, struct stat& status);
// The file system path the kernel holds for a descriptor; none, errno telling why, when it holds
// none.
std::optional<std::string> PathOfDescriptor(int descriptor);
// Takes the file out of the table, for closing.
std::optional<OpenFile> RemoveFile(HANDLE handle);

}  // namespace Linux
