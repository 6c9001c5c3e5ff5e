// A program started by the tests, with its standard streams connected to files, so that nothing
// depends on when a pipe closes (Wine's helper processes may keep inherited pipes open).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace EndToEnd {

struct Launch {
    std::vector<std::string> words;   // words[0] is the program, searched on PATH
    std::filesystem::path folder;     // current folder of the program
    std::filesystem::path output;     // standard output goes here
    std::filesystem::path errors;     // standard error goes here
    bool keyboard = false;            // standard input is a pipe fed by Type(); else /dev/null
    int closedStream = -1;            // a standard descriptor left closed, as "2>&-" leaves it
};

class ChildProcess {
public:
    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends bytes to the program's standard input, as keys typed in turn.
    void Type(const std::string& keys);
    // Whether the program is still running, after giving it the time to end.
    bool RunsAfter(std::chrono::milliseconds pause);
    // Waits for the end of the program and returns its exit status; a program that has not
    // ended within the limit is killed and -1 is returned.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(90));

private:
    bool Reap(int options);

    pid_t pid_ = -1;
    int keyboard_ = -1;
    int status_ = -1;
    bool ended_ = false;
};

// Starts the program, waits for it and returns its exit status (-1 after a timeout).
int RunToEnd(const Launch& launch);

}  // namespace EndToEnd
