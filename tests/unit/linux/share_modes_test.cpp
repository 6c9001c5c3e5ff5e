// Share modes between processes: a second open meets the first's sharing as Windows has it,
// and openers that shut each other out never get in together.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys.h"
#include "support/linux/other_process.h"
#include "support/share_cases.h"
#include "support/temp_tree.h"

namespace {

using Testing::OpenInAnotherProcess;

TEST(LinuxShareModes, OpensInTwoProcessesMeetTheShareRules) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "old");
    const std::string path = tree.Path("file.bin");
    for (const Testing::ShareCase& c : Testing::ShareCases()) {
        SCOPED_TRACE(c.what);
        const OpenInAnotherProcess first(path, c.first);
        ASSERT_TRUE(first.Opened());
        const HANDLE second = Testing::OpenShared(path, c.second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(Sys::GetLastError(), c.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
        if (second != INVALID_HANDLE_VALUE) Sys::CloseHandle(second);
    }
    EXPECT_EQ(tree.ReadFile("file.bin"), "old");
}

// Many openers at once that each shut out all the others: exactly one gets in at a time.
TEST(LinuxShareModes, OpenersRacingForAFileNeverGetInTogether) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "");
    const std::string path = tree.Path("file.bin");
    constexpr int kOpeners = 8;
    constexpr int kRounds = 500;
    std::vector<pid_t> openers;
    for (int opener = 0; opener < kOpeners; ++opener) {
        const pid_t child = ::fork();
        if (child == 0) {
            int overlaps = 0;
            for (int round = 0; round < kRounds; ++round) {
                const HANDLE file = Testing::OpenShared(path, {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ});
                if (file == INVALID_HANDLE_VALUE) continue;
                // Inside, the file is this opener's alone: a byte it adds must be the only one.
                DWORD moved = 0;
                Sys::SetFilePointer(file, 0, nullptr, FILE_END);
                Sys::WriteFile(file, "x", 1, &moved, nullptr);
                if (Sys::GetFileSize(file, nullptr) != 1) ++overlaps;
                const int emptying = ::open(tree.Native("file.bin").c_str(), O_WRONLY | O_CLOEXEC);
                ::ftruncate(emptying, 0);
                ::close(emptying);
                Sys::CloseHandle(file);
            }
            ::_exit(overlaps == 0 ? 0 : 1);
        }
        openers.push_back(child);
    }
    for (const pid_t opener : openers) {
        int status = -1;
        ::waitpid(opener, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "two openers had the file at once";
    }
}

}  // namespace
