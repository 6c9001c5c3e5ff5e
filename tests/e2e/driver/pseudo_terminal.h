// A terminal for a program to run at, held from the keyboard's side: keys are typed into it,
// every byte the program sends to it is read back exactly, and its settings can be looked at
// while the program runs and after it has ended. Unlike tmux, it shows the bytes themselves,
// not what a screen makes of them.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>

namespace EndToEnd {

class PseudoTerminal {
public:
    // A terminal set up as a user's is: line editing, echo, signal keys.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The program's side, for Launch::terminal.
    int ProgramSide() const { return programSide_; }
    void Type(const std::string& keys) const;
    // Every byte received from the program so far.
    const std::string& Received();
    // Waits until the received bytes hold the text; false after the limit.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30));
    // Waits until a program has switched line editing off, as to read a single key.
    bool WaitForKeyMode(std::chrono::seconds limit = std::chrono::seconds(30)) const;
    tcflag_t LocalModes() const;
    // The bytes typed that nobody has read.
    int UnreadInput() const;

private:
    int keyboardSide_ = -1;
    int programSide_ = -1;
    std::string received_;
};

}  // namespace EndToEnd
