#include "process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace Linux {

// Priority 101, the first that programs may use: before any static object, which may write.
[[gnu::constructor(101)]] void StartProcess() {
    OpenMissingStandardStreams();
    IgnoreBrokenPipes();
}

void OpenMissingStandardStreams() noexcept {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower streams are open by now, so the lowest free descriptor is this one.
        ::open("/dev/null", O_RDWR);
    }
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace Linux
