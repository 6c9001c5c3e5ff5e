#include "key_press.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "process_start.h"

namespace Linux {
namespace {

constexpr int kEscape = 0x1B;
// A terminal sends the bytes of one key together; a byte that takes longer than this belongs
// to the next key, as after Escape pressed alone.
constexpr int kSameKeyMilliseconds = 100;
// Longer than any key's escape sequence; input that goes on beyond it is no key.
constexpr int kLongestSequence = 16;

// The terminal's settings from before the wait, for the signal handler as well.
termios userSettings{};

// The program ends as the signal would have ended it, but leaves the terminal as it found it.
void RestoreTerminalAndEnd(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &userSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The terminal without echo and line editing for as long as this lives. Signals stay on, so
// Ctrl+C ends the program as it does outside the wait.
class KeyMode {
public:
    explicit KeyMode(const termios& user) {
        userSettings = user;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) Catch(kEndingSignals[i], previous_[i]);
        termios keys = user;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    }
    ~KeyMode() {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &userSettings);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

private:
    static void Catch(int signal, struct sigaction& previous) {
        ::sigaction(signal, nullptr, &previous);
        // A signal the program was started to ignore (nohup, a background job) stays ignored.
        if (previous.sa_handler == SIG_IGN) return;
        struct sigaction restoring {};
        restoring.sa_handler = RestoreTerminalAndEnd;
        sigemptyset(&restoring.sa_mask);
        ::sigaction(signal, &restoring, nullptr);
    }

    struct sigaction previous_[std::size(kEndingSignals)] {};
};

int ReadByte() {
    unsigned char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

// The next byte of the key being read, or -1 when none follows in time.
int NextByteOfKey() {
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    int ready = 0;
    do {
        ready = ::poll(&input, 1, kSameKeyMilliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready == 1 ? ReadByte() : -1;
}

int ContinuationBytes(int lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 1;
    if (lead >= 0xE0 && lead < 0xF0) return 2;
    if (lead >= 0xF0 && lead < 0xF8) return 3;
    return 0;
}

// The rest of a UTF-8 character; a byte that cannot continue it ends the key.
void ReadRestOfCharacter(int lead) {
    for (int left = ContinuationBytes(lead); left > 0; --left) {
        if ((NextByteOfKey() & 0xC0) != 0x80) return;
    }
}

// Parameter and intermediate bytes (0x20 to 0x3F) up to the final byte. The Linux console's F1
// to F5 send ESC [ [ and a letter.
void ReadRestOfControlSequence() {
    int byte = NextByteOfKey();
    if (byte == '[') {
        NextByteOfKey();
        return;
    }
    for (int read = 1; byte >= 0x20 && byte <= 0x3F && read < kLongestSequence; ++read) byte = NextByteOfKey();
}

// After ESC: ESC [ … for arrows and most function keys, ESC O and one byte for F1 to F4 and
// the arrows in application mode, ESC and a character for a key pressed with Alt, and nothing
// for Escape alone.
void ReadRestOfEscapeSequence() {
    const int next = NextByteOfKey();
    if (next == '[') {
        ReadRestOfControlSequence();
    } else if (next == 'O') {
        NextByteOfKey();
    } else {
        ReadRestOfCharacter(next);
    }
}

}  // namespace

int ReadKeyPress() {
    termios user{};
    if (::tcgetattr(STDIN_FILENO, &user) != 0) return ReadByte();
    const KeyMode keys(user);
    const int first = ReadByte();
    if (first == kEscape) {
        ReadRestOfEscapeSequence();
    } else {
        ReadRestOfCharacter(first);
    }
    return first;
}

}  // namespace Linux
