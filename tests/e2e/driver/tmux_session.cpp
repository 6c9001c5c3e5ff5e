/*
 * Runs a command in a tmux server of its own and reads the screen back through a file. Each action
 * is a separate tmux client, run to its end and tied to the same server by the socket name; its
 * output lands in tmux.out, which Screen reads after capture-pane. WaitFor polls Screen, and
 * Ending searches it for the mark that the shell line prints once the command is over.
 */
#include "tmux_session.h"

#include <iconv.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace EndToEnd {
namespace {

// A word quoted for the shell that tmux runs the command with.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // A quote closes the quoted part, adds an escaped quote and opens a new part: it's becomes
    // 'it'\''s'.
    for (char byte : word) quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    return quoted + "'";
}

const char kEndingMark[] = "[exit ";

}  // namespace

// folder_ is declared before socket_, so its unique name exists when the socket name is built from
// it.
TmuxSession::TmuxSession(const std::vector<std::string>& command, int width, int height)
    : socket_("quovalinder-e2e-" + std::to_string(getpid()) + "-" + folder_.Root().filename().string()) {
    std::string line;
    for (const std::string& word : command) line += Quoted(word) + " ";
    // The pane stays after the command, to show its last screen and how it ended.
    line += "; echo \"" + std::string(kEndingMark) + "$?]\"; exec sleep 600";
    if (Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
              "sh", "-c", line}) != 0)
        throw std::runtime_error("tmux could not start");
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

int TmuxSession::Tmux(std::vector<std::string> words) {
    // -u: the terminal speaks UTF-8, whatever the locale of the tests.
    words.insert(words.begin(), {"tmux", "-u", "-L", socket_});
    return RunToEnd({.words = words,
                     .folder = folder_.Root(),
                     .output = folder_.Root() / "tmux.out",
                     .errors = folder_.Root() / "tmux.err"});
}

void TmuxSession::Press(const std::string& key) { Tmux({"send-keys", key}); }

std::string TmuxSession::Screen() {
    // -J joins wrapped rows, so a text broken at the pane's edge can still be found; -S - starts
    // at the oldest line of the history.
    Tmux({"capture-pane", "-p", "-J", "-S", "-"});
    return ReadBytes(folder_.Root() / "tmux.out");
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Screen().find(text) == std::string::npos) {
        // The clock is read after the screen, so even a zero limit gets one look.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string TmuxSession::Ending() {
    const std::string screen = Screen();
    // The last mark counts, as the command may have printed the same text earlier.
    const auto mark = screen.rfind(kEndingMark);
    if (mark == std::string::npos) return "";
    return screen.substr(mark, screen.find(']', mark) + 1 - mark);
}

std::string Utf8(const std::string& cp1251) {
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP1251 converter");
    std::string input = cp1251;
    // Three bytes for each input byte are enough: Cyrillic letters take two in UTF-8, the euro
    // sign three.
    std::string output(input.size() * 3, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    // Closed before the check, so that the exception does not leak the converter.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("not code page 1251 text");
    // outLeft is the unused tail: six Cyrillic letters reserve 18 bytes, fill 12 and leave 6 to
    // cut.
    output.resize(output.size() - outLeft);
    return output;
}

std::size_t ScreenWidth(const std::string& utf8) {
    std::size_t width = 0;
    for (char byte : utf8) {
        // Continuation bytes look like 10xxxxxx and are skipped, so two Cyrillic letters in four
        // bytes count as 2.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace EndToEnd
