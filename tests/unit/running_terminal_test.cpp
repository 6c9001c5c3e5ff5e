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
#include "support/trace_sinks.h"

namespace {

using Testing::ListedProcess;

// The path has spaces, parentheses and Cyrillic letters, and no final backslash, so whatever is
// joined to it brings its own.
const std::string kFolder = "C:\\Program Files (x86)\\Трейдер МТ4";
const std::string kTerminal = kFolder + "\\terminal.exe";

// The wording for exactly one terminal. The folder stands without quotes here, while the trace
// line puts it in quotes.
std::string Refusal(const std::string& folder) {
    return "\nТерминал МТ4 запущен из каталога:\n" + folder +
           "\nФайлы \"symbols.sel\" этого терминала не отсортированы."
           "\nЗакройте терминал и запустите приложение снова.";
}

// Its name alone rules it out, while kOtherTerminal has the right name and can be told apart only
// by its path.
const ListedProcess kServices{"services.exe", "C:\\windows\\system32\\services.exe"};
const ListedProcess kOtherTerminal{"terminal.exe", "C:\\Program Files (x86)\\MetaTrader 4\\terminal.exe"};

// Whether the installation's terminal runs among these processes.
bool Runs(const std::vector<ListedProcess>& processes, const std::string& folder = kFolder) {
    // A named local, so the list outlives the temporary snapshot, which is destroyed at the end of
    // the return statement.
    const Testing::ProcessList list(processes);
    return ProcessSnapshot().TerminalRuns(folder);
}

// The error box's text of a run whose one server folder is the installation's, when its terminal
// runs; empty when the run may go on.
std::string RefusalOfTheRun(const std::vector<ListedProcess>& processes, bool trace) {
    const Testing::ProcessList list(processes);
    // The server folder lies two levels below kFolder, and the refusals expected below name
    // kFolder, so the terminal is found from the server folder's path.
    const TerminalsOfRun terminals = CheckTerminalsOfRun({kFolder + "\\history\\Demo"}, Testing::TraceFor(trace));
    // With a single server folder AllRunning() means that its one terminal runs, so the text built
    // here is the one for a single terminal.
    return terminals.AllRunning() ? RunningTerminalsText(terminals.running) : "";
}

// One row of the table: the name labels a failure, the processes stand in the order they are
// listed, and runs is the expected answer.
struct Listing {
    const char* name;
    std::vector<ListedProcess> processes;
    bool runs;
};

TEST(RunningTerminal, ThatTerminalsProcessRunsAndNoOther) {
    // A match needs both the name terminal.exe and the full path of the folder's own program,
    // without regard to letter case. A path that merely begins with the folder, such as the one
    // under copy, does not count. A false as the third value of a process marks one that cannot be
    // opened; it is passed over and the search goes on to the next.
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
        // The label lasts for one pass of the loop, and EXPECT_EQ lets the remaining rows run
        // after a failure.
        SCOPED_TRACE(listing.name);
        EXPECT_EQ(Runs(listing.processes), listing.runs);
    }
}

// A terminal started by another path of its folder (C:\ under Wine, where the sorter has
// Z:\...\drive_c\; a subst drive, a junction, a short name on Windows) is that terminal still.
TEST(RunningTerminal, ItsProgramByAnotherPathIsThatTerminal) {
    // Both programs are real files of the same two bytes, so neither their names nor their
    // contents can tell them apart.
    Testing::TempTree tree;
    tree.MakeFolder("MetaTrader 4");
    tree.MakeFolder("Alpari MT4");
    tree.MakeFile("MetaTrader 4\\terminal.exe", "MZ");
    tree.MakeFile("Alpari MT4\\terminal.exe", "MZ");
    const std::string installation = tree.Path("MetaTrader 4");

    // The listed path differs from the installation's as text, but the ".." climbs out of "Alpari
    // MT4" again, so both lead to the same file.
    EXPECT_TRUE(Runs({{"terminal.exe", tree.Path("Alpari MT4\\..\\MetaTrader 4\\terminal.exe")}}, installation));
    EXPECT_FALSE(Runs({{"terminal.exe", tree.Path("Alpari MT4\\terminal.exe")}}, installation));
}

TEST(RunningTerminal, TheProgramIsAskedForWithOneBackslash) {
    // The folder already ends in a backslash. Joining "\terminal.exe" to it without a check would
    // give two in a row, and the path would no longer equal the listed one.
    EXPECT_TRUE(Runs({{"terminal.exe", "Z:\\terminal.exe"}}, "Z:\\"));
}

TEST(RunningTerminal, TraceModeShowsTheRefusalFirst) {
    // The recorder has to stand before the run, since it is what the run's output is read from
    // afterwards.
    const Testing::SystemRecorder recorder;
    EXPECT_EQ(RefusalOfTheRun({{"terminal.exe", kTerminal}}, true), Refusal(kFolder));
    EXPECT_EQ(recorder.Output(), "Терминал МТ4 запущен из каталога:\n\"" + kFolder + "\"\n");
}

TEST(RunningTerminal, PlainModeWritesNothing) {
    const Testing::SystemRecorder recorder;
    EXPECT_EQ(RefusalOfTheRun({{"terminal.exe", kTerminal}}, false), Refusal(kFolder));
    EXPECT_EQ(recorder.Output(), "");
}

TEST(RunningTerminal, WritesNothingWhenTheTerminalDoesNotRun) {
    const Testing::SystemRecorder recorder;
    // Trace is on, so the silence comes from the terminal not running and not from plain mode.
    EXPECT_EQ(RefusalOfTheRun({kServices, kOtherTerminal}, true), "");
    EXPECT_EQ(recorder.Output(), "");
}

// Whatever the system refuses on the way to the terminal's process, no terminal is known to run
// and the run goes on as before.
TEST(RunningTerminal, ACallTheSystemRefusesLetsTheRunGoOn) {
    struct Refused {
        Fault::Call call;
        std::uint64_t nth;  // the terminal is the second process listed
    };
    // The position of each refused call follows from the list used below. The other terminal comes
    // first and takes the first OpenProcess and the first path query, so the second of each
    // belongs to the terminal looked for. The first Process32Next is the step from the one to the
    // other, so refusing it ends the walk before that terminal is reached.
    const Refused calls[] = {{Fault::Call::CreateToolhelp32Snapshot, 1}, {Fault::Call::Process32First, 1},
                             {Fault::Call::Process32Next, 1}, {Fault::Call::OpenProcess, 2},
                             {Fault::Call::QueryFullProcessImageNameA, 2}};
    for (const Refused refused : calls) {
        SCOPED_TRACE(static_cast<int>(refused.call));
        Fault::Arm({.call = refused.call, .nth = refused.nth, .error = ERROR_ACCESS_DENIED});
        // The terminal is in the list, so without the refused call the answer would be true.
        EXPECT_FALSE(Runs({kOtherTerminal, {"terminal.exe", kTerminal}}));
        Fault::Disarm();
        // Shows that the refused call was really reached, which ties the false answer to it. The
        // fault still answers for itself after Disarm().
        EXPECT_TRUE(Fault::Fired());
    }
}

TEST(RunningTerminal, ASnapshotThatFailsAsksNothingMore) {
    Fault::Arm({.call = Fault::Call::CreateToolhelp32Snapshot, .nth = 1, .error = ERROR_NOT_ENOUGH_MEMORY});
    EXPECT_FALSE(Runs({{"terminal.exe", kTerminal}}));
    Fault::Disarm();
    // The one call counted is the snapshot itself: with no snapshot there is nothing to walk
    // through, and no process is opened.
    EXPECT_EQ(Fault::Calls(Fault::Call::Any), 1u);
}

// Every handle is closed, on the way out with the refusal too.
TEST(RunningTerminal, LeavesNoHandleOpen) {
    // The count is compared with its own earlier value and not with zero, because the test program
    // may hold other files open.
    const std::uint32_t before = Sys::OpenFiles();
    // This search ends early at a match, and the one below walks to the end of the list; the two
    // ways out must both release what they opened.
    EXPECT_TRUE(Runs({kOtherTerminal, {"terminal.exe", kTerminal}}));
    EXPECT_EQ(Sys::OpenFiles(), before);
    EXPECT_FALSE(Runs({kOtherTerminal}));
    EXPECT_EQ(Sys::OpenFiles(), before);
}

// ---- Every terminal of a run, before any list is written ----------------------------------------

// Two portable installations, and two data folders of one installation, one of whose origin.txt
// names it by another path (a final dot, which a path drops); a server folder of no terminal.
class TerminalsOfRunTest : public testing::Test {
protected:
    TerminalsOfRunTest() {
        // The loop variable is a std::string, so each literal is converted and the name can be
        // joined with + below.
        for (const std::string folder : {"MetaTrader 4", "Alpari MT4", "Installation"}) {
            tree_.MakeFolder(folder);
            tree_.MakeFile(folder + "\\terminal.exe", "MZ");
        }
        tree_.MakeFolder("Data 1");
        tree_.MakeFolder("Data 2");
        // The file holds the bare path with no line end; the fixture of two data folders further
        // down covers a path followed by one.
        tree_.MakeFile("Data 1\\origin.txt", tree_.Path("Installation"));
        tree_.MakeFile("Data 2\\origin.txt", tree_.Path("Installation."));
    }

    // Builds a path and makes nothing on disk, so the check has to manage with server folders that
    // do not exist.
    std::string Server(const std::string& terminal, const std::string& server) const {
        return tree_.Path(terminal + "\\history\\" + server);
    }
    ListedProcess TerminalOf(const std::string& folder) const {
        return {"terminal.exe", tree_.Path(folder + "\\terminal.exe")};
    }

    // The framework builds a new fixture for each test, so no test sees the folders of another.
    Testing::TempTree tree_;
};

TEST_F(TerminalsOfRunTest, TheClosedTerminalsAreSortedAndTheRunningOnesNamedWithTheirServers) {
    // The first two servers share one terminal, the third has its own, the fourth and fifth meet
    // in "Installation" through their origin.txt, and the last belongs to no terminal. The
    // expectations below pick servers by these positions.
    const std::vector<std::string> servers = {
        Server("MetaTrader 4", "Alpha"), Server("MetaTrader 4", "Beta"), Server("Alpari MT4", "Gamma"),
        Server("Data 1", "Delta"),       Server("Data 2", "Epsilon"),    tree_.Path("Lone"),
    };
    // The second terminal is listed by the path with the final dot, so the spelling differs on the
    // side of the processes as well.
    const Testing::ProcessList list({kServices, TerminalOf("MetaTrader 4"), TerminalOf("Installation.")});
    const Testing::SystemRecorder recorder;
    // A call number that is never reached: nothing fails, and the fault only serves to count the
    // calls.
    Fault::Arm({.call = Fault::Call::Any, .nth = UINT64_MAX});
    const TerminalsOfRun terminals = CheckTerminalsOfRun(servers, Testing::TraceFor(true));
    Fault::Disarm();

    // A folder without a terminal has nothing that could be running, so it goes with the closed
    // ones. The order of the servers given is kept.
    EXPECT_EQ(terminals.closed, (std::vector<std::string>{Server("Alpari MT4", "Gamma"), tree_.Path("Lone")}));
    // ASSERT and not EXPECT, since the lines below index the vector and would read past its end if
    // it were shorter.
    ASSERT_EQ(terminals.running.size(), 2u);
    EXPECT_EQ(terminals.running[0].installationFolder, tree_.Path("MetaTrader 4"));
    EXPECT_EQ(terminals.running[0].serverFolders, (std::vector<std::string>{servers[0], servers[1]}));
    // The group carries the name from the first data folder met, "Data 1", and not the dotted one
    // from "Data 2".
    EXPECT_EQ(terminals.running[1].installationFolder, tree_.Path("Installation"));
    EXPECT_EQ(terminals.running[1].serverFolders, (std::vector<std::string>{servers[3], servers[4]}));
    EXPECT_FALSE(terminals.AllRunning());
    // One list of the processes, looked through once for each installation, the one of two data
    // folders once.
    EXPECT_EQ(Fault::Calls(Fault::Call::CreateToolhelp32Snapshot), 1u);
    // Process32First starts a walk over the one snapshot again: once for "MetaTrader 4", once for
    // "Alpari MT4" and once for "Installation". The lone folder has no terminal to look for and
    // adds none.
    EXPECT_EQ(Fault::Calls(Fault::Call::Process32First), 3u);
    // Only running terminals are traced, in the order of their first server folder.
    EXPECT_EQ(recorder.Output(), "Терминал МТ4 запущен из каталога:\n\"" + tree_.Path("MetaTrader 4") +
                                     "\"\nТерминал МТ4 запущен из каталога:\n\"" + tree_.Path("Installation") + "\"\n");
}

TEST_F(TerminalsOfRunTest, WhenEveryTerminalRunsNothingIsLeftToSort) {
    const std::vector<std::string> servers = {Server("MetaTrader 4", "Alpha"), Server("Data 2", "Epsilon")};
    // The list lives inside the lambda, so each check has its own processes and the second does
    // not see those of the first.
    const auto check = [&](const std::vector<ListedProcess>& processes) {
        const Testing::ProcessList list(processes);
        return CheckTerminalsOfRun(servers, Testing::TraceFor(false));
    };

    // Here the origin.txt has the dotted path and the process the plain one, the reverse of the
    // test above.
    const TerminalsOfRun running = check({TerminalOf("MetaTrader 4"), TerminalOf("Installation")});
    EXPECT_TRUE(running.AllRunning());
    EXPECT_TRUE(running.closed.empty());
    EXPECT_EQ(running.running.size(), 2u);

    const TerminalsOfRun closed = check({kServices});
    EXPECT_FALSE(closed.AllRunning());
    // With nothing running, the closed list is the input itself, in the same order.
    EXPECT_EQ(closed.closed, servers);
    EXPECT_TRUE(closed.running.empty());
}

TEST(RunningTerminalsText, NamesOneTerminalAsEverAndSeveralEachOnALine) {
    // The server folders "a" and "b" are in no expected text: the box names installations only.
    // One entry gives the singular wording, two the plural, with a folder on each line.
    EXPECT_EQ(RunningTerminalsText({{kFolder, {"a"}}}), Refusal(kFolder));
    EXPECT_EQ(RunningTerminalsText({{kFolder, {"a"}}, {"D:\\MT4", {"b"}}}),
              "\nТерминалы МТ4 запущены из каталогов:\n" + kFolder +
                  "\nD:\\MT4\nФайлы \"symbols.sel\" этих терминалов не отсортированы."
                  "\nЗакройте терминалы и запустите приложение снова.");
}

// ---- In a whole run ------------------------------------------------------------------------------

const Testing::Box kClosingNotice{"Сортировка закончена.", "Quovalinder", 0x52040};

// The caption ends in ".exe" here and not in the closing notice; PortableRun::Run tells a refused
// run by that difference.
Testing::Box ErrorBox(const std::string& text) { return {text, "Quovalinder.exe", 0x52010}; }

// A portable installation: history beside terminal.exe, its server folder holding a list.
class PortableRun : public testing::Test {
protected:
    PortableRun() {
        // The list lies in history beside terminal.exe. That file is empty, as its presence is
        // enough.
        Testing::MakeSymbolFile(tree_, "MetaTrader 4\\history\\Broker", kBytes);
        tree_.MakeFile("MetaTrader 4\\terminal.exe", "");
    }

    Testing::SystemRecord Run(const std::vector<ListedProcess>& processes, const char* mode) {
        const Testing::ProcessList list(processes);
        // The command line carries only the mode, so the program starts its search from the
        // current folder, which must therefore be the installation.
        const Testing::CurrentFolderGuard inInstallation(tree_.Native("MetaTrader 4"));
        const Testing::SystemRecorder recorder;
        std::string program = "quovalinder";
        std::string word = mode;
        // RunProgram takes writable char pointers, hence the std::string buffers above. The
        // closing nullptr is not counted in the 2 passed below.
        char* argv[] = {program.data(), word.data(), nullptr};
        const int status = RunProgram(2, argv);
        // Kept in a member because the function returns only the record, and read while the
        // recorder still lives.
        output_ = recorder.Output();
        Testing::SystemRecord record = recorder.Record();
        // The expected exit status is derived from the boxes shown: an error box calls for the
        // error status, its absence for 0. Each test that uses Run() thus checks the status too.
        const bool refused = std::any_of(record.boxes.begin(), record.boxes.end(),
                                         [](const Testing::Box& box) { return box.caption == "Quovalinder.exe"; });
        EXPECT_EQ(status, refused ? Sys::ExitStatusAfterError() : 0);
        return record;
    }

    std::string Installation() const { return tree_.Path("MetaTrader 4"); }
    // Reads the file from disk at every call, so it shows what the run left behind.
    std::string File() const { return tree_.ReadFile("MetaTrader 4\\history\\Broker\\symbols.sel"); }
    ListedProcess Terminal() const { return {"terminal.exe", tree_.Path("MetaTrader 4\\terminal.exe")}; }

    // The records are not in alphabetical order, so a sorted file differs from these bytes and an
    // untouched one equals them. The constructor already uses them; member initializers run before
    // its body.
    const std::string kBytes = Testing::SymbolFileBytes(Testing::MakeRecords({"USDJPY", "EURUSD", "AUDCAD"}));
    Testing::TempTree tree_;
    std::string output_;
};

TEST_F(PortableRun, WhileTheTerminalRunsNothingIsWritten) {
    const Testing::SystemRecord record = Run({kServices, Terminal()}, "plain");
    // The whole vector is compared, so a closing notice shown after the refusal would fail the
    // test.
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{ErrorBox(Refusal(Installation()))});
    EXPECT_EQ(File(), kBytes);
}

// The refusal comes before the first server folder's header, and the END banner after it.
TEST_F(PortableRun, TraceShowsTheRefusalBeforeAnyServerFolder) {
    Run({Terminal()}, "debug");
    const std::string refusal = "Терминал МТ4 запущен из каталога:\n\"" + Installation() + "\"\n";
    // The three pieces must touch: the end of the line before, the refusal, then the END banner. A
    // server folder's header between them would break the match, and the output is printed if it
    // does.
    EXPECT_NE(output_.find("МТ4.\n" + refusal + "==== END"), std::string::npos) << output_;
    EXPECT_EQ(File(), kBytes);
}

TEST_F(PortableRun, WithTheTerminalClosedTheListIsSorted) {
    // Another installation's terminal runs meanwhile and must not hold this one back.
    const Testing::SystemRecord record = Run({kServices, kOtherTerminal}, "plain");
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
}

TEST_F(PortableRun, WhenTheProcessesCannotBeListedTheListIsSorted) {
    Fault::Arm({.call = Fault::Call::CreateToolhelp32Snapshot, .nth = 1, .error = ERROR_ACCESS_DENIED});
    // The terminal is listed as running, but the snapshot fails, so the run cannot know of it and
    // sorts as if it were closed.
    const Testing::SystemRecord record = Run({Terminal()}, "plain");
    Fault::Disarm();
    EXPECT_TRUE(Fault::Fired());
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
}

// Each terminal is checked once, before the first of its server folders.
TEST_F(PortableRun, ATerminalIsCheckedOnceForAllItsServers) {
    // A second server folder beside "Broker", under the same terminal.
    Testing::MakeSymbolFile(tree_, "MetaTrader 4\\history\\Second", kBytes);
    // Armed for a call number never reached, only to count the snapshots.
    Fault::Arm({.call = Fault::Call::Any, .nth = UINT64_MAX});
    Run({kServices, kOtherTerminal}, "plain");
    Fault::Disarm();
    EXPECT_EQ(Fault::Calls(Fault::Call::CreateToolhelp32Snapshot), 1u);
    EXPECT_EQ(File(), Testing::SortedFileBytes(kBytes));
    EXPECT_EQ(tree_.ReadFile("MetaTrader 4\\history\\Second\\symbols.sel"), Testing::SortedFileBytes(kBytes));
}

// Two data folders in the folder of data folders, each of its own installation: every terminal
// is looked for before any list is written, and a closed one is sorted beside a running one.
class TwoTerminalsRun : public testing::Test {
protected:
    TwoTerminalsRun() {
        for (const char* name : {"Alpha", "Beta"}) {
            const std::string data = Data(name);
            Testing::MakeSymbolFile(tree_, data + "\\history\\Broker", kBytes);
            // The path is followed by a line end, which must not become part of the installation's
            // name. The installation folders are not made on disk, so the processes are matched by
            // path alone.
            tree_.MakeFile(data + "\\origin.txt", Installation(name) + "\r\n");
        }
    }

    // Relative to the tree, as MakeFile and ReadFile take it, while Installation() gives a full
    // path.
    static std::string Data(const std::string& name) { return "Terminal\\" + name + std::string(27, '0'); }
    std::string Installation(const std::string& name) const { return tree_.Path("Program Files\\" + name); }
    ListedProcess TerminalOf(const std::string& name) const { return {"terminal.exe", Installation(name) + "\\terminal.exe"}; }
    std::string File(const std::string& name) const { return tree_.ReadFile(Data(name) + "\\history\\Broker\\symbols.sel"); }

    // The caller states the status, because a refusal box does not settle it here: with one
    // terminal of two running the run still ends with 0.
    Testing::SystemRecord Run(const std::vector<ListedProcess>& processes, int expectedStatus) {
        const Testing::ProcessList list(processes);
        const Testing::SystemRecorder recorder;
        // The folder above both data folders is passed as the third word, so the current folder
        // plays no part.
        std::string program = "quovalinder", mode = "plain", folder = tree_.Path("Terminal");
        char* argv[] = {program.data(), mode.data(), folder.data(), nullptr};
        EXPECT_EQ(RunProgram(3, argv), expectedStatus);
        return recorder.Record();
    }

    const std::string kBytes = Testing::SymbolFileBytes(Testing::MakeRecords({"USDJPY", "EURUSD", "AUDCAD"}));
    Testing::TempTree tree_;
};

TEST_F(TwoTerminalsRun, TheClosedTerminalIsSortedAndTheRunningOneNamed) {
    const Testing::SystemRecord record = Run({kServices, TerminalOf("Alpha")}, 0);
    // A partly refused run shows two boxes, the refusal first and the closing notice after it. The
    // refusal has the plain caption, without ".exe".
    EXPECT_EQ(record.boxes, (std::vector<Testing::Box>{{Refusal(Installation("Alpha")), "Quovalinder", 0x52030}, kClosingNotice}));
    EXPECT_EQ(File("Alpha"), kBytes);
    EXPECT_EQ(File("Beta"), Testing::SortedFileBytes(kBytes));
}

TEST_F(TwoTerminalsRun, WhenEveryTerminalRunsEachIsNamedAndNothingIsWritten) {
    // "Beta" is listed first among the processes, yet the text names "Alpha" first: the order
    // follows the server folders, not the process list.
    const Testing::SystemRecord record = Run({TerminalOf("Beta"), TerminalOf("Alpha")}, Sys::ExitStatusAfterError());
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{ErrorBox("\nТерминалы МТ4 запущены из каталогов:\n" +
                                                               Installation("Alpha") + "\n" + Installation("Beta") +
                                                               "\nФайлы \"symbols.sel\" этих терминалов не отсортированы."
                                                               "\nЗакройте терминалы и запустите приложение снова.")});
    EXPECT_EQ(File("Alpha"), kBytes);
    EXPECT_EQ(File("Beta"), kBytes);
}

TEST_F(TwoTerminalsRun, WithBothClosedBothAreSorted) {
    // A process is listed, but it is no terminal, so both lists are sorted and no refusal appears.
    const Testing::SystemRecord record = Run({kServices}, 0);
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(File("Alpha"), Testing::SortedFileBytes(kBytes));
    EXPECT_EQ(File("Beta"), Testing::SortedFileBytes(kBytes));
}

}  // namespace
