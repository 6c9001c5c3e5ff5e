// What the layer sets up before the program runs: broken pipes reported as failed writes, and
// closed standard streams opened on /dev/null before any file can take their place.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/linux/process_start.h"
#include "platform/linux/transcode.h"
#include "support/temp_tree.h"

namespace {

// Checks the state a program of the layer finds when it starts. The first test asks for the
// SIGPIPE setting without changing it, then writes into a pipe whose read end is closed; because
// the signal is ignored, the write comes back as a failure with EPIPE instead of ending the test
// run. The second works in a forked child, since it has to close its own standard streams, and
// hands its verdict back as the exit code.
TEST(LinuxProcess, AWriteToAClosedPipeFailsFromTheStartOfTheProgram) {
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN) << "the layer's start-up hook ran before main";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    EXPECT_FALSE(Linux::WriteAll(ends[1], "lost"));
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

TEST(LinuxProcessStart, ClosedStandardStreamsAreOpenedOnDevNullBeforeAnyFile) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "old");
    // The child leaves through _exit, so neither the test framework's ending nor the destructor of
    // tree runs twice.
    const pid_t child = ::fork();
    if (child == 0) {
        for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) ::close(stream);
        Linux::OpenMissingStandardStreams();
        // open takes the lowest free number, so a stream left closed would give this file 0, 1 or
        // 2.
        const int file = ::open(tree.Native("file.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ::write(STDERR_FILENO, "stream", 6);
        struct stat error {};
        struct stat null {};
        const bool onNull = ::fstat(STDERR_FILENO, &error) == 0 && ::stat("/dev/null", &null) == 0 &&
                            error.st_rdev == null.st_rdev && S_ISCHR(error.st_mode);
        ::_exit(file > STDERR_FILENO && onNull ? 0 : 1);
    }
    // A status of -1 does not count as a normal exit, so a failed waitpid fails the test too.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tree.ReadFile("file.bin"), "old");
}

}  // namespace
