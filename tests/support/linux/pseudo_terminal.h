// A pseudo terminal for tests of what the layer does on a terminal: output, boxes, key reads.
#pragma once

#include <termios.h>

#include <string>

namespace Testing {

// A pseudo terminal in raw mode, so the bytes read from its master side are exactly those written.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool IsOpen() const { return master_ >= 0 && slave_ >= 0; }
    int Slave() const { return slave_; }
    void Type(const std::string& keys) const;
    // Everything the terminal has been sent so far.
    std::string Shown() const;
    tcflag_t LocalModes() const;

private:
    int master_;
    int slave_ = -1;
};

}  // namespace Testing
