/*
 * Forks a child, wires its standard streams to files, pipes or a pseudo terminal, and replaces it
 * with the program under test, while the parent feeds, reads and waits for it. Setup failures in
 * the child become exit status 126 or 127, since it cannot throw into the tests. The waiting and
 * reading methods poll against a deadline and share one record of the program's end, so that it is
 * collected once and its status kept.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace EndToEnd {
namespace {

// Ends the child with _exit, not exit, so that buffers and exit handlers copied from the tests by
// fork are not run a second time.
void Redirect(const std::filesystem::path& path, int flags, int target) {
    int file = open(path.c_str(), flags, 0644);
    if (file < 0 || dup2(file, target) < 0) _exit(126);
    close(file);
}

// A new session whose controlling terminal is the pseudo terminal, as a shell at a terminal
// starts a program: Ctrl+C typed into it interrupts the program.
void TakeTerminal(int terminal) {
    if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, stream);
}

// A pipe whose reader has gone, as after `| head -c 100` has read its bytes.
void OutputToClosedPipe() {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(126);
    close(ends[0]);
    close(ends[1]);
}

void ConnectStreams(const Launch& launch, int keyboard, int output) {
    // A terminal takes all three streams, so the other stream settings in launch are not looked
    // at.
    if (launch.terminal >= 0) {
        TakeTerminal(launch.terminal);
        return;
    }
    if (keyboard >= 0) dup2(keyboard, STDIN_FILENO);
    else Redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    if (launch.outputClosed) OutputToClosedPipe();
    else if (output >= 0) dup2(output, STDOUT_FILENO);
    else Redirect(launch.output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    Redirect(launch.errors, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
    // Closed last: open and pipe take the lowest free descriptor, so a stream closed earlier would
    // be filled again by the next redirect.
    if (launch.closedStream >= 0) close(launch.closedStream);
}

void SetEnvironment(const std::vector<std::string>& settings) {
    for (const std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        // "NAME=" has its sign at 4 and size 5, so NAME is removed; "A=b=c" splits at the first
        // sign and gives A the value "b=c".
        if (equals + 1 == setting.size()) unsetenv(name.c_str());
        else setenv(name.c_str(), setting.substr(equals + 1).c_str(), 1);
    }
}

[[noreturn]] void BecomeProgram(const Launch& launch, int keyboard, int output) {
    ConnectStreams(launch, keyboard, output);
    SetEnvironment(launch.environment);
    // The program starts with these as a shell leaves them, whatever the tests inherited.
    for (int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) std::signal(signal, SIG_DFL);
    // Comes after the streams are connected, so relative output and error paths start from the
    // tests' folder, not the program's.
    if (chdir(launch.folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : launch.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    int keyboardEnds[2] = {-1, -1};
    int outputEnds[2] = {-1, -1};
    // Close-on-exec keeps the original ends out of the program; the copies dup2 makes on the
    // standard streams lack the flag and stay open.
    if (launch.keyboard && pipe2(keyboardEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (launch.outputPipe && pipe2(outputEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) BecomeProgram(launch, keyboardEnds[0], outputEnds[1]);
    if (launch.keyboard) {
        close(keyboardEnds[0]);
        keyboard_ = keyboardEnds[1];
    }
    if (launch.outputPipe) {
        // While the parent held this end, reading could never meet the end of the output.
        close(outputEnds[1]);
        output_ = outputEnds[0];
        // Lets ReadAvailableOutput drain the pipe without blocking. The program's writing end is
        // not affected and still blocks when the pipe is full.
        fcntl(output_, F_SETFL, O_NONBLOCK);
    }
}

ChildProcess::~ChildProcess() {
    if (keyboard_ >= 0) close(keyboard_);
    if (output_ >= 0) close(output_);
    if (!ended_) {
        kill(pid_, SIGKILL);
        Reap(0);
    }
}

void ChildProcess::Type(const std::string& keys) {
    if (write(keyboard_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("the program does not read its keyboard any more");
}

void ChildProcess::Signal(int signal) const { kill(pid_, signal); }

// With WNOHANG a running program gives false at once; with 0 the call blocks until the end.
// Callers test ended_ first, because a collected pid may be given to another process. A program
// ended by SIGKILL is stored as 128 + 9 = 137.
bool ChildProcess::Reap(int options) {
    int status = 0;
    if (waitpid(pid_, &status, options) != pid_) return false;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool ChildProcess::ReadAvailableOutput(std::string& output, std::chrono::milliseconds pause) {
    pollfd readable{.fd = output_, .events = POLLIN, .revents = 0};
    if (poll(&readable, 1, static_cast<int>(pause.count())) <= 0) return true;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
        if (got == 0) return false;
        if (got < 0) return errno == EAGAIN || errno == EINTR;
        // A short read means the pipe was drained. After exactly 4096 bytes more may wait, so it
        // reads again, and an empty pipe then gives EAGAIN, which counts as still open.
        if (static_cast<std::size_t>(got) < sizeof buffer) return true;
    }
}

std::string ChildProcess::ReadOutputUntil(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string output;
    // Searches all that was gathered, so text split between two reads is found. Bytes read past
    // the text are returned too and will not appear in a later read.
    while (output.find(text) == std::string::npos) {
        if (!ReadAvailableOutput(output, std::chrono::milliseconds(10)) || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the output ended without showing " + text + ":\n" + output);
    }
    return output;
}

std::string ChildProcess::ReadOutputToEnd(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string output;
    bool open = true;
    while (open && !ended_ && !Reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the program did not end");
        open = ReadAvailableOutput(output, std::chrono::milliseconds(10));
    }
    // What the program wrote just before it ended is still in the pipe.
    if (open) ReadAvailableOutput(output, std::chrono::milliseconds(0));
    return output;
}

bool ChildProcess::RunsAfter(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    // May collect the program here; the status stays in status_ for a later Wait.
    return !ended_ && !Reap(WNOHANG);
}

bool ChildProcess::MadeFile(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        // RunsAfter is also the 10 ms pause between looks at the file.
        if (!RunsAfter(std::chrono::milliseconds(10)) || std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended_ && !Reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            Reap(0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

int RunToEnd(const Launch& launch) { return ChildProcess(launch).Wait(); }

}  // namespace EndToEnd
