/*
 * Forks a child that opens the file, reports the result through one pipe and then waits on another
 * until the parent lets go.
 */
#include "other_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

OpenInAnotherProcess::OpenInAnotherProcess(const std::string& path, const Testing::ShareOpen& open) {
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // The single byte also tells the parent that the open attempt is over, so the constructor
        // never returns before it.
        const char opened = Testing::OpenShared(path, open) != INVALID_HANDLE_VALUE ? 1 : 0;
        ::write(ready[1], &opened, 1);
        char ignored = 0;
        ::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char opened = 0;
    opened_ = ::read(ready[0], &opened, 1) == 1 && opened == 1;
    ::close(ready[0]);
}

OpenInAnotherProcess::~OpenInAnotherProcess() {
    ::close(release_);
    // Closing the pipe first ends the child's read; waiting before that would deadlock.
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
}

}  // namespace Testing
