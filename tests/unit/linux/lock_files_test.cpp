// The lock file that guards an open file where the file system keeps no locks: made beside the
// file by one opener at a time, removed at its close, and judged stale only when its maker is
// known to run no more.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/lock_files.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

class LockFileTest : public testing::Test {
protected:
    LockFileTest() { tree_.MakeFile("symbols.sel", std::string(132, 'x')); }

    int Open() const { return ::open(File().c_str(), O_RDWR | O_CLOEXEC); }
    fs::path File() const { return tree_.Native("symbols.sel"); }
    fs::path LockPath() const { return tree_.Native("symbols.sel.lock"); }
    std::string LockText() const {
        std::ifstream file(LockPath());
        return {std::istreambuf_iterator<char>(file), {}};
    }

    Testing::TempTree tree_;
};

TEST_F(LockFileTest, OneOpenerAtATimeHasTheFile) {
    const int first = Open();
    const int second = Open();
    EXPECT_EQ(Linux::MakeLockFile(first), Linux::LockFile::Made);
    EXPECT_TRUE(fs::exists(LockPath()));
    EXPECT_EQ(Linux::MakeLockFile(second), Linux::LockFile::Held);
    Linux::RemoveLockFile(second);  // it made none, so it removes none
    EXPECT_TRUE(fs::exists(LockPath()));
    Linux::RemoveLockFile(first);
    EXPECT_FALSE(fs::exists(LockPath()));
    EXPECT_EQ(Linux::MakeLockFile(second), Linux::LockFile::Made);
    Linux::RemoveLockFile(second);
    ::close(first);
    ::close(second);
}

// A child process makes the lock file and ends without removing it (as when killed), or waits.
pid_t MakeInChild(const fs::path& file, bool wait, int& release) {
    int ready[2] = {-1, -1};
    int hold[2] = {-1, -1};
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        const int descriptor = ::open(file.c_str(), O_RDWR);
        const char made = Linux::MakeLockFile(descriptor) == Linux::LockFile::Made ? 1 : 0;
        ::write(ready[1], &made, 1);
        char ignored = 0;
        if (wait) ::read(hold[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char made = 0;
    if (::read(ready[0], &made, 1) != 1 || made != 1) return -1;
    ::close(ready[0]);
    release = hold[1];
    return child;
}

TEST_F(LockFileTest, ALockFileWhoseMakerRunsNoMoreIsMadeAnew) {
    int release = -1;
    const pid_t child = MakeInChild(File(), false, release);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    ::close(release);
    const std::string left = LockText();
    ASSERT_NE(left, "");
    const int descriptor = Open();
    EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Made);
    EXPECT_NE(LockText(), left);
    EXPECT_FALSE(fs::exists(tree_.Native("symbols.sel.lock.check")));
    Linux::RemoveLockFile(descriptor);
    ::close(descriptor);
}

TEST_F(LockFileTest, ALockFileWhoseMakerStillRunsIsHeld) {
    int release = -1;
    const pid_t child = MakeInChild(File(), true, release);
    ASSERT_GT(child, 0);
    const int descriptor = Open();
    EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Held);
    ::close(release);
    ::waitpid(child, nullptr, 0);
    ::close(descriptor);
}

// Made on another machine or in another PID namespace, half written, or while another opener
// judges it: nothing says its maker is gone.
TEST_F(LockFileTest, ALockFileThatCannotBeJudgedIsHeld) {
    const struct {
        const char* what;
        const char* lockText;
        bool checking;
    } cases[] = {
        {"another boot", "boot 00000000-0000-0000-0000-000000000000\npid-namespace pid:[1]\npid 1\nstart 1\n", false},
        {"empty, its maker between making and writing it", "", false},
        {"another opener judging it", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(LockPath()) << c.lockText;
        if (c.checking) std::ofstream(tree_.Native("symbols.sel.lock.check")) << "";
        const int descriptor = Open();
        EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Held);
        EXPECT_EQ(LockText(), c.lockText);
        ::close(descriptor);
        fs::remove(tree_.Native("symbols.sel.lock.check"));
    }
}

}  // namespace
