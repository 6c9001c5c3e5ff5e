// Two runs at once on a file system that keeps no locks (here a FUSE passthrough whose locks all
// fail, as on a network share without its lock service): there the share modes cannot be kept by
// locks, so the file is guarded by a lock file beside it, and one of two runs that meet on it is
// refused with a sharing violation. Without that guard both runs showed success while records
// were lost in about one round of ten. Whatever a dead run leaves at the lock file's name gives way.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "config.h"
#include "expected_texts.h"
#include "terminal_tree.h"
#include "user_run.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

bool IsMountPoint(const fs::path& folder) {
    struct stat inside {};
    struct stat above {};
    return ::stat(folder.c_str(), &inside) == 0 && ::stat(folder.parent_path().c_str(), &above) == 0 &&
           inside.st_dev != above.st_dev;
}

// The passthrough of a scratch folder, mounted while it lives.
class LocklessFileSystem {
public:
    LocklessFileSystem() {
        fs::create_directories(Source());
        fs::create_directories(MountPoint());
        server_ = ::fork();
        if (server_ == 0) {
            ::execl("/usr/bin/python3", "python3", QUOVALINDER_LOCKLESS_FS, Source().c_str(), MountPoint().c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server_ > 0 && !IsMountPoint(MountPoint()) && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(server_, nullptr, WNOHANG) == server_) server_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~LocklessFileSystem() {
        // Root unmounts it itself; anyone else through FUSE's own helper.
        if (IsMountPoint(MountPoint()) && ::umount2(MountPoint().c_str(), MNT_DETACH) != 0)
            std::system(("fusermount3 -u -z '" + MountPoint().string() + "'").c_str());
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    LocklessFileSystem(const LocklessFileSystem&) = delete;
    LocklessFileSystem& operator=(const LocklessFileSystem&) = delete;

    bool Mounted() const { return IsMountPoint(MountPoint()); }
    fs::path MountPoint() const { return scratch_.Root() / "mounted"; }
    // The folder the mount passes through to: what the file system cannot make itself (a FIFO, a
    // symbolic link) is made there.
    fs::path Source() const { return scratch_.Root() / "source"; }

private:
    ScratchFolder scratch_;
    pid_t server_ = -1;
};

constexpr std::size_t kRecords = 20000;

std::vector<std::string> ShuffledNames() {
    std::vector<std::string> names;
    for (std::size_t index = 0; index < kRecords; ++index) names.push_back("SYM" + std::to_string(index * 7919 % kRecords));
    return names;
}

class LocklessFileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // Wine keeps the share modes of Windows programs in its own server, whatever the file system.
        if (TheConfig().windows) GTEST_SKIP() << "the share modes of the Windows build are Wine's";
        if (!lockless_.Mounted()) GTEST_SKIP() << "no FUSE file system can be mounted here (/dev/fuse, fuse3, fusepy)";
        fs::create_directories(File().parent_path());
    }

    fs::path Terminal() const { return lockless_.MountPoint() / "MetaTrader 4"; }
    fs::path File() const { return Terminal() / "history" / "Broker" / "symbols.sel"; }
    // The box of a run refused while the other holds the lock file, which names it; one refused in
    // the instant the other removes it names the sharing violation only.
    Box Refusal() const { return ErrorBox(LockHeldText(WinePath(File().parent_path()) + "\\symbols.sel")); }
    Box LateRefusal() const {
        return ErrorBox(OpenFailure(WinePath(File().parent_path()) + "\\symbols.sel", kSharingViolation));
    }

    fs::path InSource(const fs::path& mounted) const {
        return lockless_.Source() / fs::relative(mounted, lockless_.MountPoint());
    }

    const std::string original_ = SymbolFile(ShuffledNames());
    const std::string sorted_ = SortedSymbolFile(original_);

private:
    LocklessFileSystem lockless_;
};

// The head of the ordering table of a trace run: the file has been read and is still held.
const char kOrderingHead[] = "СОРТИРОВКА ИНСТРУМЕНТОВ";

// So many records that the ordering table of a trace run fills the output pipe several times over.
std::string ManyRecords() {
    std::vector<std::string> names;
    for (int number = 120; number > 0; --number) names.push_back("SYM" + std::to_string(number));
    return SymbolFile(names);
}

TEST_F(LocklessFileSystemTest, ARunStartedWhileAnotherHoldsTheFileIsRefused) {
    WriteBytes(File(), ManyRecords());
    UserRun second;
    const UserRun first = RunAsUserPausing(Terminal(), {"debug"}, kOrderingHead, [&] {
        EXPECT_TRUE(fs::exists(File().string() + ".lock"));
        second = RunAsUser(Terminal(), {});
    });
    EXPECT_EQ(second.boxes, std::vector<Box>{Refusal()});
    EXPECT_EQ(first.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(ReadBytes(File()), SortedSymbolFile(ManyRecords()));
    EXPECT_FALSE(fs::exists(File().string() + ".lock")) << "the lock file was left behind";
}

TEST_F(LocklessFileSystemTest, TwoRunsAtOnceNeverLoseARecord) {
    const fs::path file = File();
    const fs::path terminal = Terminal();
    const std::string& original = original_;
    const std::string& sorted = sorted_;
    const Box refusal = Refusal();
    const Box lateRefusal = LateRefusal();
    constexpr int kRounds = 20;
    int refused = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteBytes(file, original);
        StartedRun first(terminal, {});
        StartedRun second(terminal, {});
        const UserRun runs[] = {first.Finish(), second.Finish()};
        EXPECT_EQ(ReadBytes(file), sorted);
        EXPECT_FALSE(fs::exists(file.string() + ".lock")) << "the lock file was left behind";
        for (const UserRun& run : runs) {
            EXPECT_EQ(run.status, ExpectedStatus(run));
            if (run.boxes == std::vector<Box>{refusal} || run.boxes == std::vector<Box>{lateRefusal}) ++refused;
            else EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
        }
    }
    RecordProperty("RefusedRuns", refused);
    std::cout << "runs refused: " << refused << " of " << 2 * kRounds << "\n";
}

// What a killed run, or anyone, may leave at the lock file's name: one left empty or cut short
// (1.1.0 wrote its text after making it), 1.1.0's .lock.check beside it, a FIFO, a link to
// /dev/zero (which once hung the reader, 1.6 GB read in 2 s). None is the lock file of a run that
// goes on: each is removed, and the list is sorted.
TEST_F(LocklessFileSystemTest, WhatNoRunningRunLeftAtTheLockFilesNameGivesWay) {
    const fs::path lock = File().string() + ".lock";
    const fs::path check = lock.string() + ".check";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"empty", [&] { WriteBytes(lock, ""); }},
        {"cut short", [&] { WriteBytes(lock, "boot 1234\npid-name"); }},
        {"empty, with the check file of 1.1.0",
         [&] {
             WriteBytes(lock, "");
             WriteBytes(check, "");
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(InSource(lock).c_str(), 0644), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", InSource(lock)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File(), original_);
        c.make();
        const UserRun run = RunAsUser(Terminal(), {});
        EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_EQ(ReadBytes(File()), sorted_);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock))) << "the lock file was left behind";
        EXPECT_FALSE(fs::exists(fs::symlink_status(check)));
    }
}

}  // namespace
}  // namespace EndToEnd
