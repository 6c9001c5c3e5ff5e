// The check that refuses a terminal while it runs: which processes count as that terminal, the
// refusal's box text and trace lines, and the run going on when the system cannot list or open
// its processes.
#include "app/running_terminal.h"

#include <gtest/gtest.h>

#include "app/run.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/process_list.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

using Testing::ListedProcess;

const std::string kFolder = "C:\\Program Files (x86)\\Трейдер МТ4";
const std::string kTerminal = kFolder + "\\terminal.exe";

std::string Refusal(const std::string& folder) {
    return "\nТерминал МТ4 запущен из каталога:\n" + folder +
           "\nФайлы \"symbols.sel\" этого терминала не отсортированы."
           "\nЗакройте терминал и запустите приложение снова.";
}

const ListedProcess kServices{"services.exe", "C:\\windows\\system32\\services.exe"};
const ListedProcess kOtherTerminal{"terminal.exe", "C:\\Program Files (x86)\\MetaTrader 4\\terminal.exe"};

// The text the check refused with, thrown as a string like the library's failure texts; empty
// when the run may go on.
std::string Checked(const std::vector<ListedProcess>& processes, bool trace = false,
                    const std::string& folder = kFolder) {
    const Testing::ProcessList list(processes);
    const Testing::Thrown thrown = Testing::CatchThrown([&] { RefuseRunningTerminal(folder, Testing::TraceFor(trace)); });
    EXPECT_FALSE(thrown.charPointer);
    return thrown.text.value_or("");
}

struct Listing {
    const char* name;
    std::vector<ListedProcess> processes;
    bool refused;
};

TEST(RunningTerminal, ThatTerminalsProcessIsRefusedAndNoOther) {
    const std::vector<Listing> listings = {
        {"the terminal among others", {kServices, kOtherTerminal, {"terminal.exe", kTerminal}}, true},
        {"in other letter case, Cyrillic ones too",
         {{"TERMINAL.EXE", "c:\\program files (x86)\\ТРЕЙДЕР мт4\\Terminal.exe"}}, true},
        {"another folder's terminal", {kServices, kOtherTerminal}, false},
        {"a terminal in a folder below", {{"terminal.exe", kFolder + "\\copy\\terminal.exe"}}, false},
        {"another program of the folder", {{"metaeditor.exe", kFolder + "\\metaeditor.exe"}}, false},
        // The path is asked for only of a process named terminal.exe.
        {"a program named otherwise", {{"terminal64.exe", kTerminal}}, false},
        {"a process that cannot be opened, then the terminal",
         {{"terminal.exe", kTerminal, false}, {"terminal.exe", kTerminal}}, true},
        {"only a process that cannot be opened", {{"terminal.exe", kTerminal, false}}, false},
        {"no processes", {}, false},
    };
    for (const Listing& listing : listings) {
        SCOPED_TRACE(listing.name);
        EXPECT_EQ(Checked(listing.processes), listing.refused ? Refusal(kFolder) : "");
    }
}

TEST(RunningTerminal, TheFolderIsNamedAsGivenAndAskedForWithOneBackslash) {
    EXPECT_EQ(Checked({{"terminal.exe", "Z:\\terminal.exe"}}, false, "Z:\\"), Refusal("Z:\\"));
}

TEST(RunningTerminal, TraceModeShowsTheRefusalFirst) {
    const Testing::SystemRecorder recorder;
    EXPECT_EQ(Checked({{"terminal.exe", kTerminal}}, true), Refusal(kFolder));
    EXPECT_EQ(recorder.Output(), "Терминал МТ4 запущен из каталога:\n\"" + kFolder + "\"\n");
}

TEST(RunningTerminal, PlainModeWritesNothing) {
    const Testing::SystemRecorder recorder;
    EXPECT_EQ(Checked({{"terminal.exe", kTerminal}}, false), Refusal(kFolder));
    EXPECT_EQ(recorder.Output(), "");
}

TEST(RunningTerminal, WritesNothingWhenTheTerminalDoesNotRun) {
    const Testing::SystemRecorder recorder;
    EXPECT_EQ(Checked({kServices, kOtherTerminal}, true), "");
    EXPECT_EQ(recorder.Output(), "");
}

// Whatever the system refuses on the way to the terminal's process, no terminal is known to run
// and the run goes on as before.
TEST(RunningTerminal, ACallTheSystemRefusesLetsTheRunGoOn) {
    struct Refused {
        Fault::Call call;
        std::uint64_t nth;  // the terminal is the second process listed
    };
    const Refused calls[] = {{Fault::Call::CreateToolhelp32Snapshot, 1}, {Fault::Call::Process32First, 1},
                             {Fault::Call::Process32Next, 1}, {Fault::Call::OpenProcess, 2},
                             {Fault::Call::QueryFullProcessImageNameA, 2}};
    for (const Refused refused : calls) {
        SCOPED_TRACE(static_cast<int>(refused.call));
        Fault::Arm({.call = refused.call, .nth = refused.nth, .error = ERROR_ACCESS_DENIED});
        EXPECT_EQ(Checked({kOtherTerminal, {"terminal.exe", kTerminal}}), "");
        Fault::Disarm();
        EXPECT_TRUE(Fault::Fired());
    }
}

TEST(RunningTerminal, ASnapshotThatFailsAsksNothingMore) {
    Fault::Arm({.call = Fault::Call::CreateToolhelp32Snapshot, .nth = 1, .error = ERROR_NOT_ENOUGH_MEMORY});
    EXPECT_EQ(Checked({{"terminal.exe", kTerminal}}), "");
    Fault::Disarm();
    EXPECT_EQ(Fault::Calls(Fault::Call::Any), 1u);
}

// Every handle is closed, on the way out with the refusal too.
TEST(RunningTerminal, LeavesNoHandleOpen) {
    const std::uint32_t before = Sys::OpenFiles();
    EXPECT_EQ(Checked({kOtherTerminal, {"terminal.exe", kTerminal}}), Refusal(kFolder));
    EXPECT_EQ(Sys::OpenFiles(), before);
    EXPECT_EQ(Checked({kOtherTerminal}), "");
    EXPECT_EQ(Sys::OpenFiles(), before);
}

// ---- In a whole run ------------------------------------------------------------------------------

const Testing::Box kClosingNotice{"Сортировка закончена.", "Quovalinder", 0x52040};

Testing::Box ErrorBox(const std::string& text) { return {text, "Quovalinder.exe", 0x52010}; }

// A portable installation: history beside terminal.exe, its server folder holding a list.
class PortableRun : public testing::Test {
protected:
    PortableRun() {
        Testing::MakeSymbolFile(tree_, "MetaTrader 4\\history\\Broker", kBytes);
        tree_.MakeFile("MetaTrader 4\\terminal.exe", "");
    }

    Testing::SystemRecord Run(const std::vector<ListedProcess>& processes, const char* mode) {
        const Testing::ProcessList list(processes);
        const Testing::CurrentFolderGuard inInstallation(tree_.Native("MetaTrader 4"));
        const Testing::SystemRecorder recorder;
        std::string program = "quovalinder";
        std::string word = mode;
        char* argv[] = {program.data(), word.data(), nullptr};
        const int status = RunProgram(2, argv);
        output_ = recorder.Output();
        Testing::SystemRecord record = recorder.Record();
        const bool refused = std::any_of(record.boxes.begin(), record.boxes.end(),
                                         [](const Testing::Box& box) { return box.caption == "Quovalinder.exe"; });
        EXPECT_EQ(status, refused ? Sys::ExitStatusAfterError() : 0);
        return record;
    }

    std::string Installation() const { return tree_.Path("MetaTrader 4"); }
    std::string File() const { return tree_.ReadFile("MetaTrader 4\\history\\Broker\\symbols.sel"); }
    ListedProcess Terminal() const { return {"terminal.exe", tree_.Path("MetaTrader 4\\terminal.exe")}; }

    const std::string kBytes = Testing::SymbolFileBytes(Testing::MakeRecords({"USDJPY", "EURUSD", "AUDCAD"}));
    Testing::TempTree tree_;
    std::string output_;
};

TEST_F(PortableRun, WhileTheTerminalRunsNothingIsWritten) {
    const Testing::SystemRecord record = Run({kServices, Terminal()}, "plain");
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{ErrorBox(Refusal(Installation()))});
    EXPECT_EQ(File(), kBytes);
}

// The refusal comes before the first server folder's header, and the END banner after it.
TEST_F(PortableRun, TraceShowsTheRefusalBeforeAnyServerFolder) {
    Run({Terminal()}, "debug");
    const std::string refusal = "Терминал МТ4 запущен из каталога:\n\"" + Installation() + "\"\n";
    EXPECT_NE(output_.find("МТ4.\n" + refusal + "==== END"), std::string::npos) << output_;
    EXPECT_EQ(File(), kBytes);
}

TEST_F(PortableRun, WithTheTerminalClosedTheListIsSorted) {
    const Testing::SystemRecord record = Run({kServices, kOtherTerminal}, "plain");
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
}

TEST_F(PortableRun, WhenTheProcessesCannotBeListedTheListIsSorted) {
    Fault::Arm({.call = Fault::Call::CreateToolhelp32Snapshot, .nth = 1, .error = ERROR_ACCESS_DENIED});
    const Testing::SystemRecord record = Run({Terminal()}, "plain");
    Fault::Disarm();
    EXPECT_TRUE(Fault::Fired());
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
}

// Each terminal is checked once, before the first of its server folders.
TEST_F(PortableRun, ATerminalIsCheckedOnceForAllItsServers) {
    Testing::MakeSymbolFile(tree_, "MetaTrader 4\\history\\Second", kBytes);
    Fault::Arm({.call = Fault::Call::Any, .nth = UINT64_MAX});
    Run({kServices, kOtherTerminal}, "plain");
    Fault::Disarm();
    EXPECT_EQ(Fault::Calls(Fault::Call::CreateToolhelp32Snapshot), 1u);
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
    EXPECT_EQ(tree_.ReadFile("MetaTrader 4\\history\\Second\\symbols.sel"), Testing::SortedFileBytes(kBytes));
}

}  // namespace
