#include "share_modes.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "lock_files.h"

namespace Linux {
namespace {

// Open file description locks on bytes far past the end of any real file: one byte for each
// thing an open file says of itself, held as a shared lock by every open file it is true of.
// Such locks belong to the open file, not to the process, so two opens in one process see each
// other as on Windows, and they go with the last descriptor of the open file however the program
// ends. A probe for an exclusive lock on a byte finds whether any other open file holds it.
constexpr off_t kGuard = 0x7FFF'FFFF'FFFF'FF00;
constexpr off_t kHasRead = kGuard + 1;
constexpr off_t kHasWrite = kGuard + 2;
constexpr off_t kDeniesRead = kGuard + 3;
constexpr off_t kDeniesWrite = kGuard + 4;

enum class Lock {
    Done,
    Busy,         // another open file holds a conflicting lock
    NotThisMode,  // the descriptor is not open for the lock's kind (reading for shared, writing for exclusive)
    Unsupported,  // the file system keeps no such locks
};

Lock Request(int descriptor, int command, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int result = 0;
    do {
        result = ::fcntl(descriptor, command, &lock);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EAGAIN || errno == EACCES) return Lock::Busy;
        return errno == EBADF ? Lock::NotThisMode : Lock::Unsupported;
    }
    if (command == F_OFD_GETLK && lock.l_type != F_UNLCK) return Lock::Busy;
    return Lock::Done;
}

// Another opener holds the guard only while it checks and records, a few system calls. A lock
// that another program holds on the whole file (lockf, a whole-range lock of a Windows program)
// covers the guard too and may be held for ever: waiting for it without bound would hang the
// opener, so after a short while such a lock counts as a conflict.
constexpr int kGuardAttempts = 1000;
constexpr timespec kGuardPause = {0, 1'000'000};  // 1 ms, so a second in all

Lock TakeGuard(int descriptor) {
    Lock taken = Request(descriptor, F_OFD_SETLK, F_WRLCK, kGuard);
    for (int attempt = 1; taken == Lock::Busy && attempt < kGuardAttempts; ++attempt) {
        ::nanosleep(&kGuardPause, nullptr);
        taken = Request(descriptor, F_OFD_SETLK, F_WRLCK, kGuard);
    }
    return taken;
}

// A descriptor that is not open for writing cannot hold it and goes on without it.
class Guard {
public:
    explicit Guard(int descriptor) : descriptor_(descriptor), taken_(TakeGuard(descriptor)) {}
    ~Guard() {
        if (taken_ == Lock::Done) Request(descriptor_, F_OFD_SETLK, F_UNLCK, kGuard);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    bool Unsupported() const { return taken_ == Lock::Unsupported; }
    bool Busy() const { return taken_ == Lock::Busy; }

private:
    int descriptor_;
    Lock taken_;
};

// One thing an open file says of itself: the byte that records it, and the byte whose holders
// it conflicts with (reading with those that deny reading, denying reading with the readers, ...).
struct Mark {
    bool applies;
    off_t byte;
    off_t conflictsWith;
};

using Marks = std::array<Mark, 4>;

Marks MarksOf(DWORD desiredAccess, DWORD shareMode) {
    const bool reads = (desiredAccess & GENERIC_READ) != 0;
    const bool writes = (desiredAccess & GENERIC_WRITE) != 0;
    const bool deniesRead = (shareMode & FILE_SHARE_READ) == 0;
    const bool deniesWrite = (shareMode & FILE_SHARE_WRITE) == 0;
    return {{{reads, kHasRead, kDeniesRead},
             {writes, kHasWrite, kDeniesWrite},
             {deniesRead, kDeniesRead, kHasRead},
             {deniesWrite, kDeniesWrite, kHasWrite}}};
}

// Probes for every conflict the new open could have; the first one found decides.
Lock Conflict(int descriptor, const Marks& marks) {
    for (const Mark& mark : marks) {
        if (!mark.applies) continue;
        const Lock found = Request(descriptor, F_OFD_GETLK, F_WRLCK, mark.conflictsWith);
        if (found != Lock::Done) return found;
    }
    return Lock::Done;
}

// A descriptor not open for reading cannot hold the shared locks; the others do not see it then.
Lock Record(int descriptor, const Marks& marks) {
    for (const Mark& mark : marks) {
        if (!mark.applies) continue;
        const Lock taken = Request(descriptor, F_OFD_SETLK, F_RDLCK, mark.byte);
        if (taken != Lock::Done && taken != Lock::NotThisMode) return taken;
    }
    return Lock::Done;
}

// Where no locks can be taken, the lock file guards the file instead: such a file system would
// never see a second opener otherwise.
Sharing SharingByLockFile(int descriptor) {
    const LockFile lockFile = MakeLockFile(descriptor);
    if (lockFile == LockFile::Held) return Sharing::Refused;
    return lockFile == LockFile::Made ? Sharing::Taken : Sharing::Failed;
}

Sharing SharingAfter(int descriptor, Lock lock) {
    if (lock == Lock::Busy) return Sharing::Refused;
    return lock == Lock::Unsupported ? SharingByLockFile(descriptor) : Sharing::Taken;
}

}  // namespace

Sharing TakeSharing(int descriptor, DWORD desiredAccess, DWORD shareMode) {
    const Marks marks = MarksOf(desiredAccess, shareMode);
    // An open that asks for nothing and shares everything (a look-up) conflicts with no other.
    if (std::none_of(marks.begin(), marks.end(), [](const Mark& mark) { return mark.applies; })) return Sharing::Taken;
    const Guard guard(descriptor);
    if (guard.Unsupported()) return SharingByLockFile(descriptor);
    if (guard.Busy()) return Sharing::Refused;
    const Lock conflict = Conflict(descriptor, marks);
    if (conflict != Lock::Done) return SharingAfter(descriptor, conflict);
    return SharingAfter(descriptor, Record(descriptor, marks));
}

void ReleaseSharing(int descriptor) { RemoveLockFile(descriptor); }

}  // namespace Linux
