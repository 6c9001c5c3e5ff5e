/*
 * Opens a pseudo terminal pair and holds both ends until destruction. Keys go in at the keyboard
 * side, where the program's output is also drained into one growing buffer; settings and unread
 * input are asked of the program side. Waiting is done by polling, and each look at the output
 * first drains what has arrived.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace EndToEnd {
namespace {

// Whether the condition comes true before the deadline, looked at every few milliseconds.
template <class Condition>
bool Within(std::chrono::seconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

PseudoTerminal::PseudoTerminal() : keyboardSide_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (keyboardSide_ < 0 || grantpt(keyboardSide_) != 0 || unlockpt(keyboardSide_) != 0)
        throw std::runtime_error("no pseudo terminal");
    // Opened only after unlockpt, as a locked terminal refuses it; O_NOCTTY keeps it from becoming
    // the test's own controlling terminal.
    programSide_ = open(ptsname(keyboardSide_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (programSide_ < 0) throw std::runtime_error("cannot open the pseudo terminal");
    termios modes{};
    tcgetattr(programSide_, &modes);
    modes.c_lflag |= ICANON | ECHO | ISIG;
    tcsetattr(programSide_, TCSANOW, &modes);
    // Makes the read loop in Received end once no bytes are waiting, where it would otherwise
    // block.
    fcntl(keyboardSide_, F_SETFL, O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    close(programSide_);
    close(keyboardSide_);
}

void PseudoTerminal::Type(const std::string& keys) const {
    if (write(keyboardSide_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("the terminal took not all keys");
}

const std::string& PseudoTerminal::Received() {
    char chunk[4096];
    for (ssize_t got; (got = read(keyboardSide_, chunk, sizeof chunk)) > 0;)
        received_.append(chunk, static_cast<std::size_t>(got));
    return received_;
}

bool PseudoTerminal::WaitFor(const std::string& text, std::chrono::seconds limit) {
    // Searches everything received since construction, so text that came before this call counts
    // at once.
    return Within(limit, [&] { return Received().find(text) != std::string::npos; });
}

bool PseudoTerminal::WaitForKeyMode(std::chrono::seconds limit) const {
    return Within(limit, [&] { return (LocalModes() & ICANON) == 0; });
}

tcflag_t PseudoTerminal::LocalModes() const {
    termios modes{};
    tcgetattr(programSide_, &modes);
    return modes.c_lflag;
}

int PseudoTerminal::UnreadInput() const {
    int bytes = 0;
    // While line editing is on, Linux counts only finished lines here.
    ioctl(programSide_, FIONREAD, &bytes);
    return bytes;
}

}  // namespace EndToEnd
