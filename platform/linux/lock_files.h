// Where a file system keeps no locks (a FUSE file system whose locks fail, NFS without its lock
// service), share modes cannot be kept by locks on the file. There an open file that takes part
// in share modes is guarded by a lock file beside it, NAME.lock, made exclusively (O_EXCL) when
// it is opened and removed when it is closed: whoever makes it has the file, every other opener
// is refused. The lock file says who made it (the boot, the process's PID namespace, its PID and
// start time), so that one left by a program that was killed is known for what it is: a lock file
// of this boot and PID namespace whose maker no longer runs is removed and made anew. One that
// cannot be judged (made on another machine or in another PID namespace, or unreadable) is taken
// as held.
#pragma once

namespace Linux {

enum class LockFile {
    Made,    // the descriptor's file is guarded by it until RemoveLockFile
    Held,    // another opener has it: a sharing violation
    Failed,  // it could not be made; errno tells why
};

LockFile MakeLockFile(int descriptor);
// Removes the lock file made for the descriptor, if there is one; before the descriptor is closed.
void RemoveLockFile(int descriptor);

}  // namespace Linux
