// Windows share modes between open files, across processes and within one. An open is refused
// when its access meets a sharing that another open file of the same file leaves out, or its
// sharing leaves out an access that another open file has. Only reading and writing take part.
#pragma once

#include "win32_api.h"

namespace Linux {

enum class Sharing {
    Taken,    // no conflict; the open file's access and sharing now count against later opens
    Refused,  // another open file conflicts: a sharing violation
    Failed,   // the file could not be guarded (see lock_files.h); errno tells why
};

// Checks a newly opened descriptor against the other open files of its file and records its own
// access and sharing for as long as the descriptor's open file description lives. The descriptor
// takes part fully only when it is open for reading and writing. On a file system without locks
// the file is guarded by a lock file instead, which ReleaseSharing removes.
Sharing TakeSharing(int descriptor, DWORD desiredAccess, DWORD shareMode);
// Before the descriptor is closed.
void ReleaseSharing(int descriptor);

}  // namespace Linux
