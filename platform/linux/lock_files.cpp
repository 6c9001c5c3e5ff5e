#include "lock_files.h"

#include <fcntl.h>
#include <sys/stat.h>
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

std::optional<Maker> MakerOf(const std::string& lockPath) {
    std::ifstream file(lockPath);
    Maker maker;
    std::string boot, pidNamespace, pid, start;
    if (!(file >> boot >> maker.boot >> pidNamespace >> maker.pidNamespace >> pid >> maker.pid >> start >> maker.start))
        return std::nullopt;
    if (boot != "boot" || pidNamespace != "pid-namespace" || pid != "pid" || start != "start") return std::nullopt;
    return maker;
}

// Only a lock file whose maker this process could see running, and does not, is stale.
bool IsStale(const std::string& lockPath) {
    const std::optional<Maker> maker = MakerOf(lockPath);
    if (!maker) return false;
    const Maker self = ThisProcess();
    if (maker->boot != self.boot || maker->pidNamespace != self.pidNamespace || self.boot.empty()) return false;
    return StartTimeOf(maker->pid) != maker->start;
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

Creation Create(const std::string& lockPath, int descriptor) {
    const int lock = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
    if (lock < 0) return errno == EEXIST ? Creation::Exists : Creation::Failed;
    const std::string text = TextOf(ThisProcess());
    struct stat status {};
    const bool written = ::write(lock, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fstat(lock, &status) == 0;
    const int error = errno;
    ::close(lock);
    if (!written) {
        ::unlink(lockPath.c_str());
        errno = error;
        return Creation::Failed;
    }
    MadeFiles()[descriptor] = {lockPath, status.st_dev, status.st_ino};
    return Creation::Made;
}

// Two openers that both found a stale lock file must not both remove it: the second would remove
// the one the first has made since. Judging and removing is done only by the maker of
// NAME.lock.check, itself made exclusively; an opener that cannot make it is refused.
bool RemoveIfStale(const std::string& lockPath) {
    const std::string checkPath = lockPath + ".check";
    const int check = ::open(checkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
    if (check < 0) return false;
    ::close(check);
    const bool removed = IsStale(lockPath) && ::unlink(lockPath.c_str()) == 0;
    ::unlink(checkPath.c_str());
    return removed;
}

}  // namespace

LockFile MakeLockFile(int descriptor) {
    const std::optional<std::string> lockPath = LockPathOf(descriptor);
    if (!lockPath) return LockFile::Failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Creation creation = Create(*lockPath, descriptor);
        if (creation != Creation::Exists) return creation == Creation::Made ? LockFile::Made : LockFile::Failed;
        if (attempt == 0 && !RemoveIfStale(*lockPath)) break;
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

}  // namespace Linux
