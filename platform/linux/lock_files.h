// Where a file system keeps no locks (a FUSE file system whose locks fail, NFS without its lock
// service), share modes cannot be kept by locks on the file. There an open file that takes part
// in share modes is guarded by a lock file beside it, NAME.lock, made exclusively when it is
// opened and removed when it is closed: whoever makes it has the file, every other opener is
// refused. The lock file says who made it (the boot, the process's PID namespace, its PID and
// start time), and says it from the instant its name appears, so that one left by a program that
// was killed is known for what it is: a lock file of this boot and PID namespace whose maker no
// longer runs, one whose text is not whole, and anything at its name that is no regular file are
// removed and the lock file made anew. One that cannot be judged (made on another machine or in
// another PID namespace, unreadable, a folder) is taken as held.
#pragma once

#include <optional>
#include <string>

namespace Linux {

enum class LockFile {
    Made,    // the descriptor's file is guarded by it until RemoveLockFile
    Held,    // another opener has it: a sharing violation
    Failed,  // it could not be made; errno tells why
};

LockFile MakeLockFile(int descriptor);
// Removes the lock file made for the descriptor, if there is one; before the descriptor is closed.
void RemoveLockFile(int descriptor);
// The lock file beside the file a path leads to, if one stands there: for the box of an open that
// it refused.
std::optional<std::string> LockFileBeside(const std::string& fileSystemPath);

}  // namespace Linux
