// The lock file that guards an open file where the file system keeps no locks: made beside the
// file by one opener at a time, removed at its close, and judged stale only when its maker is
// known to run no more.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/linux/lock_files.h"
#include "platform/sys.h"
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

// Made on another machine or in another PID namespace, or a folder: nothing says its maker is gone.
TEST_F(LockFileTest, ALockFileThatCannotBeJudgedIsHeld) {
    std::ofstream(LockPath()) << "boot 00000000-0000-0000-0000-000000000000\npid-namespace pid:[1]\npid 1\nstart 1\n";
    const int descriptor = Open();
    EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Held);
    EXPECT_EQ(Sys::LockFileOf(tree_.Path("symbols.sel")), tree_.Path("symbols.sel.lock"));
    fs::remove(LockPath());
    fs::create_directory(LockPath());
    EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Held);
    ::close(descriptor);
}

// The text is in place before the name appears, so a lock file without its whole text is one of a
// run that was killed while it made it (1.1.0 wrote it after), and whatever else stands at the
// name is no lock file of any run: each is removed and the lock file made anew. So is the check
// file that 1.1.0 judged under, which a run killed in that instant left.
TEST_F(LockFileTest, ALockFileOfNoLivingRunIsMadeAnew) {
    const struct {
        const char* what;
        std::function<void(const fs::path& lock)> make;
    } cases[] = {
        {"empty", [](const fs::path& lock) { std::ofstream(lock) << ""; }},
        {"half written", [](const fs::path& lock) { std::ofstream(lock) << "boot 1234\npid-names"; }},
        {"not a lock file's text", [](const fs::path& lock) { std::ofstream(lock) << "hello\n"; }},
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"a link to a FIFO",
         [](const fs::path& lock) {
             ASSERT_EQ(::mkfifo((lock.string() + ".fifo").c_str(), 0644), 0);
             fs::create_symlink(lock.string() + ".fifo", lock);
         }},
        {"a link to /dev/zero", [](const fs::path& lock) { fs::create_symlink("/dev/zero", lock); }},
        {"a dangling link", [](const fs::path& lock) { fs::create_symlink("missing", lock); }},
        {"empty, with the check file of 1.1.0",
         [](const fs::path& lock) {
             std::ofstream(lock) << "";
             std::ofstream(lock.string() + ".check") << "";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(LockPath());
        const int descriptor = Open();
        EXPECT_EQ(Linux::MakeLockFile(descriptor), Linux::LockFile::Made);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(LockPath())));
        EXPECT_TRUE(LockText().starts_with("boot ")) << LockText();
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree_.Native("symbols.sel.lock.check"))));
        Linux::RemoveLockFile(descriptor);
        ::close(descriptor);
        EXPECT_FALSE(fs::exists(fs::symlink_status(LockPath())));
        fs::remove(LockPath().string() + ".fifo");
    }
    // Nothing of the making or the removing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree_.Native()), fs::directory_iterator()), 1);
}

// Another run reading the lock file while it is made never finds it without its whole text.
TEST_F(LockFileTest, ALockFileNeverShowsWithoutItsWholeText) {
    int stop[2] = {-1, -1};
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(stop[1]);
        // Makes and removes the lock file until the test has seen it often enough.
        for (pollfd told{stop[0], POLLIN, 0}; ::poll(&told, 1, 0) == 0;) {
            const int descriptor = Open();
            if (Linux::MakeLockFile(descriptor) == Linux::LockFile::Made) Linux::RemoveLockFile(descriptor);
            ::close(descriptor);
        }
        ::_exit(0);
    }
    ::close(stop[0]);
    for (int seen = 0; seen < 500;) {
        const int lock = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (lock < 0) continue;
        char text[512] = {};
        const ssize_t length = ::read(lock, text, sizeof text - 1);
        ::close(lock);
        if (length == 0 && !fs::exists(LockPath())) continue;  // removed between the open and the read
        ++seen;
        ASSERT_GT(length, 0);
        ASSERT_EQ(text[length - 1], '\n') << text;
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
