// A run ended by a signal at chosen points of its write, in a child process that really ends, then
// the next run: every signal that can be held waits until the file is whole and its backup gone;
// SIGKILL, which nothing holds, leaves the file whole once the next run has been.
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/symbol_file.h"
#include "platform/sys.h"
#include "support/failure_texts.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

const SymbolList kRecords = Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
const SymbolList kSorted = {kRecords[5], kRecords[3], kRecords[2], kRecords[1], kRecords[4], kRecords[0]};
const std::string kOriginal = Testing::SymbolFileBytes(kRecords, "tail");
const std::string kSortedFile = Testing::SymbolFileBytes(kSorted, "tail");

// Where the run is ended: the nth call of one kind (the backup's records are the first write, its
// trailer the second, the file's the third; the backup is flushed first, its folder second, the file
// third), in the middle of a write or before any other call.
enum class At { Write, Flush, Delete };

struct Point {
    const char* name;
    At at;
    int nth;
};

Point point{};
int endingSignal = 0;
int callsSoFar = 0;

bool StrikesNow(At at) { return point.at == at && ++callsSoFar == point.nth; }

void EndHere() { ::kill(::getpid(), endingSignal); }

BOOL WINAPI WriteHalfThenEnd(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    if (!StrikesNow(At::Write)) return Sys::RealCalls().WriteFile(file, buffer, count, written, overlapped);
    const DWORD half = count / 2;
    DWORD first = 0;
    DWORD second = 0;
    BOOL done = Sys::RealCalls().WriteFile(file, buffer, half, &first, overlapped);
    EndHere();
    done = done && Sys::RealCalls().WriteFile(file, static_cast<const char*>(buffer) + half, count - half, &second,
                                              overlapped);
    if (written) *written = first + second;
    return done;
}

BOOL WINAPI EndThenFlush(HANDLE file) {
    if (StrikesNow(At::Flush)) EndHere();
    return Sys::RealCalls().FlushFileBuffers(file);
}

BOOL WINAPI EndThenDelete(LPCSTR path) {
    if (StrikesNow(At::Delete)) EndHere();
    return Sys::RealCalls().DeleteFileA(path);
}

const Point kPoints[] = {
    {"in the middle of the backup's records", At::Write, 1},
    {"in the middle of the backup's trailer", At::Write, 2},
    {"before the backup is flushed", At::Flush, 1},
    {"in the middle of the file's write", At::Write, 3},
    {"before the backup's folder is flushed", At::Flush, 2},
    {"before the file is flushed", At::Flush, 3},
    {"before the backup is removed", At::Delete, 1},
};

// A child process as the program is started: a process group of its own, whose parent is outside it
// (the system discards a stopping signal sent to an orphaned group, which the tests' own group is
// when a script runs them), no core dumps, and every signal's action the default.
void BecomeAProgram() {
    ::setpgid(0, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (int caught = 1; caught < NSIG; ++caught) ::signal(caught, SIG_DFL);
}

// Sorts the folder in a child process to which the signal comes at the point.
pid_t StartSortSignalledAt(const Testing::TempTree& tree, const Point& where, int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeAProgram();
        point = where;
        endingSignal = signal;
        Sys::Table().WriteFile = WriteHalfThenEnd;
        Sys::Table().FlushFileBuffers = EndThenFlush;
        Sys::Table().DeleteFileA = EndThenDelete;
        Utils::FileHdd file;
        SymbolList working;
        SymbolList ordered;
        SortSymbolFile(tree.Path("S"), Testing::TraceFor(false), file, working, ordered);
        ::_exit(0);
    }
    return child;
}

// The same, waiting for the child's end; its exit status.
int SortEndedAt(const Testing::TempTree& tree, const Point& where, int signal) {
    int status = -1;
    ::waitpid(StartSortSignalledAt(tree, where, signal), &status, 0);
    return status;
}

Testing::Thrown SortAgain(const Testing::TempTree& tree) {
    Utils::FileHdd file;
    SymbolList working;
    SymbolList ordered;
    return Testing::CatchThrown([&] { SortSymbolFile(tree.Path("S"), Testing::TraceFor(false), file, working, ordered); });
}

bool BackupLeft(const Testing::TempTree& tree) {
    return std::filesystem::exists(tree.Native("S\\symbols.sel.sorting-backup"));
}

TEST(InterruptedWrite, EverySignalThatCanBeHeldWaitsUntilTheFileIsSortedAndItsBackupGone) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,
                             SIGSTKFLT, SIGXCPU, SIGRTMIN + 2, SIGRTMAX}) {
        for (const Point& where : kPoints) {
            SCOPED_TRACE(std::string(::strsignal(signal)) + " " + where.name);
            const Testing::TempTree tree;
            Testing::MakeSymbolFile(tree, "S", kOriginal);
            const int status = SortEndedAt(tree, where, signal);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the signal acted after the write";
            EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kSortedFile);
            EXPECT_FALSE(BackupLeft(tree));
        }
    }
}

// A signal that stops the program waits too: the run is whole when it goes on.
TEST(InterruptedWrite, StoppingFromTheTerminalWaitsUntilTheWriteIsDone) {
    const Testing::TempTree tree;
    Testing::MakeSymbolFile(tree, "S", kOriginal);
    const pid_t child = StartSortSignalledAt(tree, kPoints[3], SIGTSTP);
    int status = -1;
    ::waitpid(child, &status, WUNTRACED);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kSortedFile);
    EXPECT_FALSE(BackupLeft(tree));
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(InterruptedWrite, AfterSigkillAtAnyPointTheNextRunLeavesTheFileWholeAndSorted) {
    for (const Point& where : kPoints) {
        SCOPED_TRACE(where.name);
        const Testing::TempTree tree;
        Testing::MakeSymbolFile(tree, "S", kOriginal);
        const int status = SortEndedAt(tree, where, SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::string left = tree.ReadFile("S\\symbols.sel");
        EXPECT_TRUE(left == kOriginal || left == kSortedFile || BackupLeft(tree)) << "records lost with no backup";

        const Testing::Thrown thrown = SortAgain(tree);
        const std::string path = tree.Path("S\\symbols.sel");
        if (where.at == At::Write && where.nth <= 2) {
            // Ended before its backup was whole, the run had not touched the file.
            EXPECT_EQ(thrown.text, Testing::KeptBackupText(true, path, path + ".partial-backup"));
            EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kOriginal);
            EXPECT_FALSE(SortAgain(tree).text);
        } else {
            EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
        }
        EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kSortedFile);
        EXPECT_FALSE(BackupLeft(tree));
    }
}

// Trace mode's lines, with Ctrl+C pressed as the third step of the ordering table begins.
class InterruptedInTheTable final : public TraceSink {
public:
    bool Shown() const override { return true; }
    void Line(std::string_view text) override {
        if (text == "|           СОРТИРОВКА ИНСТРУМЕНТОВ           |" && ++steps_ == 3) ::kill(::getpid(), SIGINT);
    }

private:
    int steps_ = 0;
};

// The ordering table grows with the square of the list (hours for a long one): Ctrl+C there ends
// the run at once, before its backup is made or anything of the file written.
TEST(InterruptedWrite, CtrlCDuringTheOrderingTableEndsTheRunWithTheFileUntouched) {
    const Testing::TempTree tree;
    Testing::MakeSymbolFile(tree, "S", kOriginal);
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeAProgram();
        InterruptedInTheTable trace;
        Utils::FileHdd file;
        SymbolList working;
        SymbolList ordered;
        SortSymbolFile(tree.Path("S"), trace, file, working, ordered);
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "the run went on after Ctrl+C";
    EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kOriginal);
    EXPECT_FALSE(BackupLeft(tree));
}

}  // namespace
