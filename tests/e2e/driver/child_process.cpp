#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace EndToEnd {
namespace {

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

void ConnectStreams(const Launch& launch, int keyboard) {
    if (launch.terminal >= 0) {
        TakeTerminal(launch.terminal);
        return;
    }
    if (keyboard >= 0) dup2(keyboard, STDIN_FILENO);
    else Redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    if (launch.outputClosed) OutputToClosedPipe();
    else Redirect(launch.output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    Redirect(launch.errors, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
}

[[noreturn]] void BecomeProgram(const Launch& launch, int keyboard) {
    ConnectStreams(launch, keyboard);
    // The program starts with these as a shell leaves them, whatever the tests inherited.
    for (int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) std::signal(signal, SIG_DFL);
    if (chdir(launch.folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : launch.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    int pipeEnds[2] = {-1, -1};
    if (launch.keyboard && pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) BecomeProgram(launch, pipeEnds[0]);
    if (launch.keyboard) {
        close(pipeEnds[0]);
        keyboard_ = pipeEnds[1];
    }
}

ChildProcess::~ChildProcess() {
    if (keyboard_ >= 0) close(keyboard_);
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

bool ChildProcess::Reap(int options) {
    int status = 0;
    if (waitpid(pid_, &status, options) != pid_) return false;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool ChildProcess::RunsAfter(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    return !ended_ && !Reap(WNOHANG);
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
