#include "lock_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace Linux {
namespace {

constexpr mode_t kLockFileMode = 0644;
// A lock file holds four short lines; anything longer is no lock file of the program's, and is not
// read further (a link to /dev/zero once took 1.6 GB in 2 s).
constexpr std::size_t kLongestLockText = 4096;
// Where a lock file has to be written in place (a file system without hard links), its maker
// writes its few bytes right after making it; one still incomplete after this pause is a dead
// maker's.
constexpr timespec kWritingPause = {0, 50'000'000};  // 50 ms

// Who made a lock file. A PID names a process only within its boot and its PID namespace, and
// only together with the process's start time, since PIDs are used again.
struct Maker {
    std::string boot;
    std::string pidNamespace;
    long pid = 0;
    std::string start;
};

std::string FirstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string PidNamespace() {
    char target[64] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Field 22 of /proc/PID/stat, in clock ticks since the boot; none when no such process runs.
std::optional<std::string> StartTimeOf(long pid) {
    const std::string status = FirstLineOf("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t nameEnd = status.rfind(')');  // the program's name may hold anything
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(status.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22) return field;
    }
    return std::nullopt;
}

Maker ThisProcess() {
    const long pid = ::getpid();
    return {FirstLineOf("/proc/sys/kernel/random/boot_id"), PidNamespace(), pid, StartTimeOf(pid).value_or("")};
}

std::string TextOf(const Maker& maker) {
    return "boot " + maker.boot + "\npid-namespace " + maker.pidNamespace + "\npid " + std::to_string(maker.pid) +
           "\nstart " + maker.start + "\n";
}

// The maker a lock file's text names; none when the text is not whole (it ends with the line
// break of its fourth line).
std::optional<Maker> MakerOf(const std::string& text) {
    if (!text.ends_with('\n')) return std::nullopt;
    std::istringstream lines(text);
    Maker maker;
    std::string boot, pidNamespace, pid, start;
    if (!(lines >> boot >> maker.boot >> pidNamespace >> maker.pidNamespace >> pid >> maker.pid >> start >> maker.start))
        return std::nullopt;
    if (boot != "boot" || pidNamespace != "pid-namespace" || pid != "pid" || start != "start") return std::nullopt;
    return maker;
}

// The lock file of the open file itself, wherever the path that opened it led (a link's target).
std::optional<std::string> LockPathOf(int descriptor) {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0) return std::nullopt;
    return std::string(path, static_cast<std::size_t>(length)) + ".lock";
}

struct Made {
    std::string path;
    dev_t device;
    ino_t inode;
};

// The lock files this process made, by the descriptor they guard.
std::map<int, Made>& MadeFiles() {
    static std::map<int, Made> made;
    return made;
}

enum class Creation { Made, Exists, Failed };

bool WriteWhole(int descriptor, const std::string& text) {
    return ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The name appears with the text already in place: the text goes to a file of a name of this
// process's own, which is then given the lock's name by link(), which fails if the name is taken,
// as an exclusive open would. No flush to the disk: after a power cut no maker runs, and a lock file
// whose text the cut lost is one of a dead run.
Creation Publish(const std::string& lockPath, const std::string& text, struct stat& status) {
    std::string temporaryPath = lockPath + ".new-XXXXXX";
    const int temporary = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (temporary < 0) return Creation::Failed;
    const bool written = ::fchmod(temporary, kLockFileMode) == 0 && WriteWhole(temporary, text) &&
                         ::fstat(temporary, &status) == 0;
    int error = errno;
    ::close(temporary);
    Creation creation = Creation::Failed;
    if (written && ::link(temporaryPath.c_str(), lockPath.c_str()) == 0)
        creation = Creation::Made;
    else if (written)
        error = errno;
    ::unlink(temporaryPath.c_str());
    if (creation == Creation::Failed && error == EEXIST) creation = Creation::Exists;
    errno = error;
    return creation;
}

// Where no hard links are kept: made exclusively and written at once, so that the text is
// incomplete only for the instant after the name appears.
Creation CreateInPlace(const std::string& lockPath, const std::string& text, struct stat& status) {
    const int lock = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
    if (lock < 0) return errno == EEXIST ? Creation::Exists : Creation::Failed;
    const bool written = WriteWhole(lock, text) && ::fstat(lock, &status) == 0;
    const int error = errno;
    ::close(lock);
    if (written) return Creation::Made;
    ::unlink(lockPath.c_str());
    errno = error;
    return Creation::Failed;
}

Creation Create(const std::string& lockPath, int descriptor) {
    const std::string text = TextOf(ThisProcess());
    struct stat status {};
    Creation creation = Publish(lockPath, text, status);
    // A file system without hard links refuses link() with any of EPERM, ENOSYS, EOPNOTSUPP or
    // EROFS (a FUSE file system without the call); the exclusive open then gives the real answer.
    if (creation == Creation::Failed) creation = CreateInPlace(lockPath, text, status);
    if (creation == Creation::Made) MadeFiles()[descriptor] = {lockPath, status.st_dev, status.st_ino};
    return creation;
}

// What stands at a lock file's name.
enum class Verdict {
    Gone,     // nothing: the lock file can be made now
    Live,     // the lock file of a run that goes on, or one that cannot be judged (made on another
              // machine or in another PID namespace, unreadable, a folder)
    Dead,     // the lock file of a run that is gone: its maker runs no more, or its text is not whole
    NoLock,   // anything but a regular file (a link, a FIFO, a device), which no run makes
};

struct Judged {
    Verdict verdict;
    ino_t inode = 0;
};

// At most the longest text a lock file holds, from its start.
std::string TextIn(int descriptor) {
    std::string text(kLongestLockText + 1, '\0');
    const ssize_t length = ::pread(descriptor, text.data(), text.size(), 0);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

Verdict VerdictOn(const Maker& maker) {
    const Maker self = ThisProcess();
    if (maker.boot != self.boot || maker.pidNamespace != self.pidNamespace || self.boot.empty()) return Verdict::Live;
    return StartTimeOf(maker.pid) == maker.start ? Verdict::Live : Verdict::Dead;
}

// Read without following a link and without waiting: a FIFO or a device there is judged by its
// kind alone.
Judged Judge(const std::string& lockPath) {
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (lock < 0) {
        if (errno == ENOENT) return {Verdict::Gone};
        if (::lstat(lockPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return {Verdict::NoLock, status.st_ino};
        return {Verdict::Live};
    }
    Judged judged{Verdict::Live};
    if (::fstat(lock, &status) == 0) {
        judged.inode = status.st_ino;
        if (S_ISREG(status.st_mode)) {
            std::optional<Maker> maker = MakerOf(TextIn(lock));
            if (!maker) {
                ::nanosleep(&kWritingPause, nullptr);
                maker = MakerOf(TextIn(lock));
            }
            judged.verdict = maker ? VerdictOn(*maker) : Verdict::Dead;
        } else if (!S_ISDIR(status.st_mode)) {
            judged.verdict = Verdict::NoLock;
        }
    }
    ::close(lock);
    return judged;
}

// A name of this process's own beside the lock file.
std::string ClaimPath(const std::string& lockPath) {
    static unsigned claims = 0;
    return lockPath + ".stale-" + std::to_string(::getpid()) + "-" + std::to_string(++claims);
}

// Two openers that both judged a lock file dead must not both remove it: the second would remove
// the one the first has made since. Each takes whatever stands at the name away to a name of its
// own, atomically, and removes it only if it is the file it judged; a lock file made since is put
// back, and this opener is refused.
bool RemoveJudged(const std::string& lockPath, ino_t judgedInode) {
    const std::string claimPath = ClaimPath(lockPath);
    if (::rename(lockPath.c_str(), claimPath.c_str()) != 0) return errno == ENOENT;
    struct stat claimed {};
    if (::lstat(claimPath.c_str(), &claimed) == 0 && claimed.st_ino == judgedInode) {
        ::unlink(claimPath.c_str());
        return true;
    }
    ::rename(claimPath.c_str(), lockPath.c_str());
    return false;
}

// Whether the name is free for a lock file now. Version 1.1.0 judged under NAME.lock.check, which a
// run killed in that instant left behind; it goes with the dead lock file it was judging.
bool FreeIfDead(const std::string& lockPath) {
    const Judged judged = Judge(lockPath);
    if (judged.verdict == Verdict::Gone) return true;
    if (judged.verdict == Verdict::Live) return false;
    if (!RemoveJudged(lockPath, judged.inode)) return false;
    ::unlink((lockPath + ".check").c_str());
    return true;
}

}  // namespace

LockFile MakeLockFile(int descriptor) {
    const std::optional<std::string> lockPath = LockPathOf(descriptor);
    if (!lockPath) return LockFile::Failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Creation creation = Create(*lockPath, descriptor);
        if (creation != Creation::Exists) return creation == Creation::Made ? LockFile::Made : LockFile::Failed;
        if (attempt == 0 && !FreeIfDead(*lockPath)) break;
    }
    return LockFile::Held;
}

// Only the lock file this process made: one that another opener made after it was removed by
// hand stays.
void RemoveLockFile(int descriptor) {
    const auto made = MadeFiles().find(descriptor);
    if (made == MadeFiles().end()) return;
    struct stat status {};
    if (::stat(made->second.path.c_str(), &status) == 0 && status.st_dev == made->second.device &&
        status.st_ino == made->second.inode)
        ::unlink(made->second.path.c_str());
    MadeFiles().erase(made);
}

std::optional<std::string> LockFileBeside(const std::string& fileSystemPath) {
    char* target = ::realpath(fileSystemPath.c_str(), nullptr);
    if (!target) return std::nullopt;
    const std::string lockPath = std::string(target) + ".lock";
    ::free(target);
    struct stat status {};
    if (::lstat(lockPath.c_str(), &status) != 0) return std::nullopt;
    return lockPath;
}

}  // namespace Linux
