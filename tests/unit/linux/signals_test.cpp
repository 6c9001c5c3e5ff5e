// The signals that end a program, held back while a file is written, so the file is left whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "app/symbol_file.h"
#include "platform/sys.h"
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

TEST(LinuxSignals, ASignalThatEndsTheProgramDuringTheWriteWaitsUntilTheFileIsWhole) {
    const SymbolList records = Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
    const SymbolList sorted = {records[5], records[3], records[2], records[1], records[4], records[0]};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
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
        EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), Testing::SymbolFileBytes(sorted, "tail"));
    }
}

}  // namespace
