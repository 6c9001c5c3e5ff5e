/*
 * Translates errno after a failed path call, asking the disk about the parent folder only for
 * ENOENT.
 */
#include "path_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "errors.h"
#include "path_map.h"

namespace Linux {

void SetLastErrorFromErrno(const std::string& fileSystemPath) {
    ::SetLastError(errno == ENOENT ? MissingEntryError(fileSystemPath) : ErrorFromErrno(errno));
}

DWORD MissingEntryError(const std::string& fileSystemPath) {
    struct stat parent {};
    // A link to a folder counts, as stat follows it; any stat failure gives error 3.
    const bool parentIsFolder = ::stat(FolderOf(fileSystemPath).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
    return parentIsFolder ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace Linux
