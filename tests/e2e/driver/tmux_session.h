// A terminal that a person would sit at, played by tmux: a program runs in it, keys are typed
// into it, and its screen is read back as text.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "terminal_tree.h"

namespace EndToEnd {

class TmuxSession {
public:
    // Starts the command (words, run without a shell in between) in a terminal of the given size.
    TmuxSession(const std::vector<std::string>& command, int width, int height);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Presses the keys, in tmux's names ("Enter", "x").
    void Press(const std::string& key);
    // The whole screen, history included, one line per row, UTF-8 as the terminal shows it.
    std::string Screen();
    // Waits until the screen shows the text; false after the time limit.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30));
    // What the command's line of the screen says after it ended: "[exit N]", or "" while it runs.
    std::string Ending();

private:
    int Tmux(std::vector<std::string> words);

    ScratchFolder folder_;
    std::string socket_;
};

// The UTF-8 form of code page 1251 text, as a terminal shows it.
std::string Utf8(const std::string& cp1251);
// The number of characters (not bytes) in a UTF-8 line: its width on the screen.
std::size_t ScreenWidth(const std::string& utf8);

}  // namespace EndToEnd
