#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

[[noreturn]] void BecomeProgram(const Launch& launch, int keyboard) {
    if (keyboard >= 0) dup2(keyboard, STDIN_FILENO);
    else Redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    Redirect(launch.output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    Redirect(launch.errors, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
    if (launch.closedStream >= 0) close(launch.closedStream);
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
