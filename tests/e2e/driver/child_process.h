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
    std::filesystem::path output;     // standard output goes here, unless outputPipe
    std::filesystem::path errors;     // standard error goes here
    bool keyboard = false;            // standard input is a pipe fed by Type(); else /dev/null
    bool outputClosed = false;        // standard output is a pipe nobody reads: output is unused
    bool outputPipe = false;          // standard output is a pipe read by ReadOutput...()
    int terminal = -1;                // a pseudo terminal's far side: the program's controlling
                                      // terminal and all three standard streams, as at a shell
    int closedStream = -1;            // a standard descriptor left closed, as "2>&-" leaves it
    std::vector<std::string> environment = {};  // NAME=value for the program; NAME= alone removes NAME
};

class ChildProcess {
public:
    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends bytes to the program's standard input, as keys typed in turn.
    void Type(const std::string& keys);
    // Sends the program a signal.
    void Signal(int signal) const;
    // With outputPipe: reads the output until it holds text, and returns what was read. Once the
    // pipe is full, the program waits at its next write until the output is read on.
    std::string ReadOutputUntil(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(90));
    // With outputPipe: reads the output until the program has ended, and returns what was read.
    // It does not wait for the pipe to close, which Wine's helper processes may keep open.
    std::string ReadOutputToEnd(std::chrono::milliseconds limit = std::chrono::seconds(90));
    // Whether the program is still running, after giving it the time to end.
    bool RunsAfter(std::chrono::milliseconds pause);
    // Waits until the program has made the file (a helper's sign that it is ready); false when it
    // ends first or the limit passes.
    bool MadeFile(const std::filesystem::path& file, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Waits for the end of the program and returns its exit status, 128 and the signal's number
    // for a program a signal ended; a program that has not ended within the limit is killed and
    // -1 is returned.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(90));

private:
    bool Reap(int options);
    // Appends all that the pipe holds, waiting at most pause for the first byte; false once the
    // pipe is closed and nothing more can come.
    bool ReadAvailableOutput(std::string& output, std::chrono::milliseconds pause);

    pid_t pid_ = -1;
    int keyboard_ = -1;
    int output_ = -1;
    int status_ = -1;
    bool ended_ = false;
};

// Starts the program, waits for it and returns its exit status (-1 after a timeout).
int RunToEnd(const Launch& launch);

}  // namespace EndToEnd
