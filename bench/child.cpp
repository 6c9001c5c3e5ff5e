#include "child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace Bench {
namespace {

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<char*> ArgumentVector(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    return arguments;
}

std::string Describe(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
    return text;
}

bool Redirect(int descriptor, const char* path, int flags) {
    const int opened = ::open(path, flags, 0666);
    return opened >= 0 && ::dup2(opened, descriptor) >= 0 && ::close(opened) == 0;
}

// In the child between fork and exec: only system calls. A failure is reported through report,
// which the exec closes when it succeeds.
[[noreturn]] void StartChild(char* const* arguments, const Streams& streams, int report) {
    if (Redirect(STDIN_FILENO, streams.input.c_str(), O_RDONLY) &&
        Redirect(STDOUT_FILENO, streams.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC) &&
        Redirect(STDERR_FILENO, streams.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC))
        ::execvp(arguments[0], arguments);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// The error the child reported before its exec, or 0 once the exec has closed the pipe.
int StartError(int report) {
    int error = 0;
    ssize_t got = 0;
    do got = ::read(report, &error, sizeof error);
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

// fork, not posix_spawn: a vfork child's peak memory, as wait4 reports it, includes the peak of
// the parent whose memory it borrowed until its exec; a forked child starts from its own copy,
// which for this small parent is far below any program measured.
Measured RunMeasured(const std::vector<std::string>& command, const Streams& streams) {
    const std::vector<char*> arguments = ArgumentVector(command);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2: " + std::string(std::strerror(errno)));
    const double start = Now();
    const pid_t child = ::fork();
    if (child == 0) StartChild(arguments.data(), streams, report[1]);
    ::close(report[1]);
    const int startError = child < 0 ? errno : StartError(report[0]);
    ::close(report[0]);
    if (child < 0) throw std::runtime_error("fork: " + std::string(std::strerror(startError)));
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) throw std::runtime_error("wait4: " + std::string(std::strerror(errno)));
    const double stop = Now();
    if (startError != 0) throw std::runtime_error("cannot start " + Describe(command) + ": " + std::strerror(startError));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(Describe(command) + " failed (wait status " + std::to_string(status) + ")");
    return {stop - start, usage.ru_maxrss};
}

}  // namespace Bench
