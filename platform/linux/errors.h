// The thread's last-error value and how Linux failures become Windows error numbers.
#pragma once

#include "win32_api.h"

namespace Linux {

// The Windows error number for an errno value; one table for the whole layer.
DWORD ErrorFromErrno(int error);
// Records the current errno as the thread's last error (after a call on a path: path_errors.h).
void SetLastErrorFromErrno();

}  // namespace Linux
