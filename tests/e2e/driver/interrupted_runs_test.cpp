// Runs ended part of the way through their write, as a user, a logout, `timeout` or the closing
// of a terminal end them, and the run after: the file is whole (its records as read or in order,
// never a mixture), and a sorting backup that cannot be applied is kept, named in a box. A run is
// ended as soon as the first record of its write shows in the file.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Enough records that the write takes some milliseconds, so that the signal comes in the middle.
constexpr std::size_t kRecords = 400000;

std::vector<std::string> ShuffledNames() {
    std::vector<std::string> names;
    names.reserve(kRecords);
    // The first record is not the first in order, so that the write shows at once.
    for (std::size_t index = 0; index < kRecords; ++index)
        names.push_back("SYM" + std::to_string((index * 7919 + 1) % kRecords));
    return names;
}

const std::string& Original() {
    static const std::string file = SymbolFile(ShuffledNames(), "HEAD", "rest");
    return file;
}

const std::string& SortedFile() {
    static const std::string file = SortedSymbolFile(Original());
    return file;
}

std::string FirstRecord(const std::string& file) { return file.substr(kHeaderBytes, kRecordBytes); }

class InterruptedRunTest : public TerminalTest {
protected:
    InterruptedRunTest() { fs::create_directories(Server("Broker")); }

    fs::path File() const { return Server("Broker") / "symbols.sel"; }
    fs::path Backup(const std::string& kind = "sorting") const {
        return Server("Broker") / ("symbols.sel." + kind + "-backup");
    }
    std::string Path() const { return Shown(Server("Broker")) + "\\symbols.sel"; }

    // Starts a plain run of the build under test in the terminal's folder and ends it with the
    // signal once its write has begun; under Wine the program runs without the box helper, so that
    // the process signalled is the program's own. The exit status, 128 and the signal's number for
    // a run the signal ended.
    int RunEndedByOnceItWrites(int signal) const {
        // Made before the run starts: sorting the records takes longer than the run's backup.
        const std::string written = FirstRecord(SortedFile());
        WriteBytes(File(), Original());
        const ScratchFolder logs;
        Launch launch{.words = {TheConfig().program.string()},
                      .folder = Terminal(),
                      .output = logs.Root() / "output",
                      .errors = logs.Root() / "errors"};
        if (TheConfig().windows) launch.words.insert(launch.words.begin(), TheConfig().wineRun.string());
        ChildProcess run(launch);
        EXPECT_TRUE(WaitForTheWrite(run, written)) << "the run ended before its write showed";
        run.Signal(signal);
        return run.Wait();
    }

    // Whether the first record of the file becomes the one the write puts there before the run ends.
    bool WaitForTheWrite(ChildProcess& run, const std::string& written) const {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(File(), std::ios::binary);
            std::string first(kRecordBytes, '\0');
            file.seekg(static_cast<std::streamoff>(kHeaderBytes));
            file.read(first.data(), static_cast<std::streamsize>(first.size()));
            if (file && first == written) return true;
            if (!run.RunsAfter(0ms)) return false;
            std::this_thread::sleep_for(100us);
        }
        return false;
    }

    // A run ended by SIGKILL, which nothing holds: how it left the file, which must have lost no
    // record unless its backup is there; whether it caught the write part of the way.
    bool KilledPartOfTheWay() const {
        const int status = RunEndedByOnceItWrites(SIGKILL);
        EXPECT_EQ(status, 128 + SIGKILL);
        const std::string left = ReadBytes(File());
        const bool mixed = left != Original() && left != SortedFile();
        // The backup lies beside the file itself, a link's target.
        const fs::path backup = fs::canonical(File()).string() + ".sorting-backup";
        EXPECT_TRUE(!mixed || fs::exists(backup)) << "records lost with no backup to put them back";
        return mixed;
    }

    void ExpectTheNextRunToSortTheFile() const {
        const UserRun next = RunAsUser(Terminal(), {});
        EXPECT_EQ(next.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_TRUE(ReadBytes(File()) == SortedFile()) << "the file is not whole and sorted after the next run";
        EXPECT_FALSE(fs::exists(Backup()));
    }
};

// SIGKILL in both builds; under Wine also what ends a Windows program part of the way through its
// write (the exe holds nothing), on Linux what the program holds until the write is done.
TEST_F(InterruptedRunTest, TheRunAfterASignalInTheMiddleOfTheWriteLeavesTheFileWholeAndSorted) {
    const std::vector<int> signals = TheConfig().windows ? std::vector{SIGKILL, SIGTERM, SIGHUP, SIGTERM, SIGHUP}
                                                         : std::vector{SIGKILL, SIGKILL, SIGTERM, SIGHUP, SIGUSR1};
    int mixed = 0;
    for (const int signal : signals) {
        SCOPED_TRACE(::strsignal(signal));
        const int status = RunEndedByOnceItWrites(signal);
        const std::string left = ReadBytes(File());
        if (!TheConfig().windows && signal != SIGKILL) {
            // Held: the run finished its write, flushed the file and removed its backup first.
            EXPECT_EQ(status, 128 + signal);
            EXPECT_TRUE(left == SortedFile()) << "the held signal ended the run before the file was sorted";
            EXPECT_FALSE(fs::exists(Backup()));
        }
        const bool wasMixed = left != Original() && left != SortedFile();
        EXPECT_TRUE(!wasMixed || fs::exists(Backup())) << "records lost with no backup to put them back";
        if (wasMixed) ++mixed;
        ExpectTheNextRunToSortTheFile();
    }
    // How often the signal met the write part of the way depends on the machine.
    RecordProperty("EndedPartOfTheWay", mixed);
    std::cout << "runs ended part of the way through the write: " << mixed << " of " << signals.size() << "\n";
}

// The terminal rewrote the file after the run was killed: the backup is older than the file.
TEST_F(InterruptedRunTest, ABackupWhoseFileAnotherProgramChangedSinceIsKeptAndNotApplied) {
    KilledPartOfTheWay();
    ASSERT_TRUE(fs::exists(Backup())) << "the killed run left no backup";
    const std::string changed = ReadBytes(File()) + SymbolRecord("NEWSYM", 7);
    WriteBytes(File(), changed);

    const UserRun run = RunAsUser(Terminal(), {});
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(KeptBackup(false, Path()))});
    EXPECT_TRUE(ReadBytes(File()) == changed) << "the backup was applied over the other program's change";
    EXPECT_TRUE(fs::exists(Backup("old")));
    EXPECT_FALSE(fs::exists(Backup()));

    const UserRun after = RunAsUser(Terminal(), {});
    EXPECT_EQ(after.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_TRUE(ReadBytes(File()) == SortedSymbolFile(changed));
}

// A backup cut short, as a run ended while writing it (or a power cut before its flush) leaves it:
// the run had not begun the file's write.
TEST_F(InterruptedRunTest, AnUnfinishedBackupIsKeptAndNotApplied) {
    KilledPartOfTheWay();
    ASSERT_TRUE(fs::exists(Backup())) << "the killed run left no backup";
    const std::string backup = ReadBytes(Backup());
    WriteBytes(Backup(), backup.substr(0, backup.size() - 10));
    WriteBytes(File(), Original());

    const UserRun run = RunAsUser(Terminal(), {});
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(KeptBackup(true, Path()))});
    EXPECT_TRUE(ReadBytes(File()) == Original());
    EXPECT_TRUE(fs::exists(Backup("partial")));
    EXPECT_FALSE(fs::exists(Backup()));
    ExpectTheNextRunToSortTheFile();
}

// A server's symbols.sel that is a link to another terminal's list: the run on the link killed in
// its write leaves the backup beside that list, where the run on the list itself finds it (it lay
// beside the link once, and the run on the list sorted a half-written file with success shown).
TEST_F(InterruptedRunTest, ALinkedListKilledInItsWriteIsPutBackByARunOnTheListItself) {
    const fs::path list = Scratch() / "Other" / "symbols.sel";
    fs::create_directories(list.parent_path());
    WriteBytes(list, Original());
    fs::create_symlink(list, File());
    KilledPartOfTheWay();
    EXPECT_FALSE(fs::exists(Backup())) << "the backup lies beside the link";

    const UserRun run = RunAsUser(list.parent_path(), {});
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_TRUE(ReadBytes(list) == SortedFile()) << "the list is not whole and sorted after the run on it";
    EXPECT_FALSE(fs::exists(list.string() + ".sorting-backup"));
}

// `ulimit -f 50`, a service's LimitFSIZE=, a sandbox: the system would cut the write off at 51 200
// bytes. The Linux program refuses before it writes anything; Windows has no such limit, and the
// exe under Wine meets it in the write of its backup, before the file's.
TEST_F(InterruptedRunTest, AFileSizeLimitBelowTheFileLosesNoRecord) {
    const std::vector<std::string> names = ShuffledNames();
    const std::string original = SymbolFile(std::vector<std::string>(names.begin(), names.begin() + 1000));
    WriteBytes(File(), original);
    const ScratchFolder logs;
    std::vector<std::string> words = {"-c", "ulimit -f 50 && exec \"$0\" \"$@\""};
    if (TheConfig().windows)
        words.insert(words.end(), {TheConfig().wineRun.string(), TheConfig().boxPresser.string(),
                                   WinePath(logs.Root() / "boxes"), WinePath(TheConfig().program)});
    else
        words.push_back(TheConfig().program.string());
    const UserRun limited = RunLinuxProgram("/bin/bash", Terminal(), words);
    EXPECT_TRUE(ReadBytes(File()) == original) << "records lost under the file size limit";
    if (!TheConfig().windows) {
        EXPECT_EQ(limited.status, ExpectedStatus(limited));
        EXPECT_EQ(limited.boxes,
                  std::vector<Box>{ErrorBox(FileSizeLimitRefusal(Path(), 50 * 1024, 1000 * kRecordBytes + 48))});
        EXPECT_FALSE(fs::exists(Backup()));
    }
    // Without the limit the file is sorted, at the latest once an unfinished backup is kept aside.
    UserRun next = RunAsUser(Terminal(), {});
    if (next.boxes == std::vector<Box>{ErrorBox(KeptBackup(true, Path()))}) next = RunAsUser(Terminal(), {});
    EXPECT_EQ(next.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_TRUE(ReadBytes(File()) == SortedSymbolFile(original));
}

}  // namespace
}  // namespace EndToEnd
