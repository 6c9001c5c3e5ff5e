// The signals that end a program, held back while a file is written, so the file is left whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "app/symbol_file.h"
#include "platform/sys.h"
#include "platform/threads.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/trace_sinks.h"

namespace {

int signalDuringWrite = 0;

// The one write of a file as two halves with a real signal between them, as if it had come while
// a long write was going on.
BOOL WINAPI WriteHalfThenSignal(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    const DWORD half = count / 2;
    DWORD first = 0;
    DWORD second = 0;
    BOOL done = Sys::RealCalls().WriteFile(file, buffer, half, &first, overlapped);
    ::kill(::getpid(), signalDuringWrite);
    done = done && Sys::RealCalls().WriteFile(file, static_cast<const char*>(buffer) + half, count - half, &second,
                                              overlapped);
    if (written) *written = first + second;
    return done;
}

// A list long enough for its keys to be sorted on another thread while the backup is written,
// the backup's write being the first write of the run.
SymbolList LongList() {
    constexpr std::uint32_t kCount = 20000;
    SymbolList records(kCount);
    for (std::uint32_t k = 0; k < kCount; ++k)
        records[k] = Testing::MakeRecord("N" + std::to_string((k * 7919u) % kCount), static_cast<std::uint8_t>(k));
    return records;
}

SymbolList Sorted(SymbolList records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const SymbolRecord& a, const SymbolRecord& b) { return std::strcmp(a.bytes, b.bytes) < 0; });
    return records;
}

TEST(LinuxSignals, ASignalThatEndsTheProgramDuringTheWriteWaitsUntilTheFileIsWhole) {
    const SymbolList shortList = Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
    for (const auto& [records, signal] : {std::pair{shortList, SIGINT}, std::pair{shortList, SIGTERM},
                                          std::pair{shortList, SIGHUP}, std::pair{shortList, SIGQUIT},
                                          std::pair{LongList(), SIGINT}, std::pair{LongList(), SIGTERM}}) {
        SCOPED_TRACE(std::string(::strsignal(signal)) + ", " + std::to_string(records.size()) + " records");
        const SymbolList sorted = Sorted(records);
        const Testing::TempTree tree;
        Testing::MakeSymbolFile(tree, "S", Testing::SymbolFileBytes(records, "tail"));
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::signal(signal, SIG_DFL);
            signalDuringWrite = signal;
            Sys::Table().WriteFile = WriteHalfThenSignal;
            Utils::FileHdd file;
            SymbolList working;
            SymbolList ordered;
            SortSymbolFile(tree.Path("S"), Testing::TraceFor(false), file, working, ordered);
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the signal acted after the write";
        EXPECT_TRUE(tree.ReadFile("S\\symbols.sel") == Testing::SymbolFileBytes(sorted, "tail"));
    }
}

// The threads kept for the steps that run on several threads start while any write may be under
// way, and a signal that one of them took would end the program there: they hold every such signal
// for good, and it goes to the program's own thread.
TEST(LinuxSignals, ThePoolsThreadsHoldTheSignalsThatEndTheProgram) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onPool = 0;
    std::atomic<int> notHeld = 0;
    Threads::ForkJoin(8, [&](std::size_t item) {
        if (item == 0) {
            // Leaves the other items to the pool for a while.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (onPool == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            return;
        }
        if (std::this_thread::get_id() == caller) return;
        sigset_t mask;
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            if (!sigismember(&mask, signal)) ++notHeld;
        ++onPool;
    });
    ASSERT_GT(onPool, 0);
    EXPECT_EQ(notHeld, 0);
}

}  // namespace
