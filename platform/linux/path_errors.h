// The last error after a call on a path: Windows tells a missing file (2) from a missing folder
// on the way to it (3), where ENOENT does not.
#pragma once

#include <string>

#include "win32_api.h"

namespace Linux {

// Records the current errno as the thread's last error, ENOENT as 2 or 3 by the path.
void SetLastErrorFromErrno(const std::string& fileSystemPath);
DWORD MissingEntryError(const std::string& fileSystemPath);

}  // namespace Linux
