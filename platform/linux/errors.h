// The thread's last-error value and how Linux failures become Windows error numbers.
#pragma once

#include <string>

#include "win32_api.h"

namespace Linux {

// The Windows error number for an errno value; one table for the whole layer.
DWORD ErrorFromErrno(int error);
// Records the current errno as the thread's last error.
void SetLastErrorFromErrno();
// The same after a call on a path: Windows tells a missing file (2) from a missing folder on the
// way to it (3), where ENOENT does not.
void SetLastErrorFromErrno(const std::string& fileSystemPath);
DWORD MissingEntryError(const std::string& fileSystemPath);

}  // namespace Linux
