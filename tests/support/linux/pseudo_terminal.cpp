/*
 * Drives a pseudo terminal from its master side, while the code under test uses the slave.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace Testing {

Terminal::Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    ::grantpt(master_);
    ::unlockpt(master_);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode stops output processing, such as newline becoming carriage return and newline. Echo
    // is then switched back on, so typed keys can appear in Shown() too.
    termios mode{};
    ::tcgetattr(slave_, &mode);
    ::cfmakeraw(&mode);
    mode.c_lflag |= ICANON | ECHO;  // as a user's terminal has it; ReadKey must switch both off
    ::tcsetattr(slave_, TCSANOW, &mode);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
}

Terminal::~Terminal() {
    ::close(slave_);
    ::close(master_);
}

void Terminal::Type(const std::string& keys) const { ::write(master_, keys.data(), keys.size()); }

// Reading consumes the output, so a second call returns only what came since. The non-blocking
// master ends the loop once nothing is waiting.
std::string Terminal::Shown() const {
    std::string shown;
    char chunk[256];
    for (ssize_t got; (got = ::read(master_, chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<std::size_t>(got));
    return shown;
}

tcflag_t Terminal::LocalModes() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode.c_lflag;
}

}  // namespace Testing
