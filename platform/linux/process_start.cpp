#include "process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Linux {

void OpenMissingStandardStreams() noexcept {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower streams are open by now, so the lowest free descriptor is this one.
        ::open("/dev/null", O_RDWR);
    }
}

}  // namespace Linux

namespace {

// Before every other initialiser of the program, its libraries' statics among them.
[[gnu::constructor(101)]] void AtProcessStart() { Linux::OpenMissingStandardStreams(); }

}  // namespace
