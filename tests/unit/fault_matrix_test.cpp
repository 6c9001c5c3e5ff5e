// The countdown over a whole run: a terminal with three server folders is sorted again and again,
// and each time the next one of the calls to the system that can fail is made to fail (call 1,
// then call 2, ...) until a run gets through without meeting the fault. Every step is held to
// its exact outcome, worked out beforehand from the order in which the run makes its calls (which
// differs by mode: trace mode reads a record at a time into the working list and selects into the
// ordered one, plain mode reads a file at once and orders it in place with keys of its own) and
// from the program's own texts: the box, the console, every file untouched or completely
// rewritten, and nothing left open.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/failure_texts.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"

namespace {

using Testing::MakeRecords;
using Testing::SymbolFileBytes;

const std::string kEndBanner =
    "==== END ======================================== Quovalinder ======================================== END ====";
const std::string kNotInTerminal = "Приложение находится не в каталогах терминала МТ4.";
const std::string kNoServerFolders = "Отсутствуют каталоги серверов.";
const std::string kUnknownError = "Неизвестная ошибка.";
const Testing::Box kClosingNotice{"Сортировка закончена.", "Quovalinder", 0x52040};

Testing::Box ErrorBox(const std::string& text) { return {text, "Quovalinder.exe", 0x52010}; }

const std::string kTerminal = "MetaTrader 4 Trade";
const std::string kHistory = kTerminal + "\\history";

struct Server {
    std::string name;
    std::string bytes;
};

// Fewer records in every later file, so that only the first file makes the lists grow: each later
// one fits in what they already hold. Plain mode's keys are made anew for every file.
const std::vector<Server> kServers = {
    {"Alpha", SymbolFileBytes(MakeRecords({"USDJPY", "EURUSD", "Сбербанк", "EURUSD"}), "tail")},
    {"Beta", SymbolFileBytes(MakeRecords({"GOLD", "#AAPL", "EURUSDm"}))},
    {"Cobalt", SymbolFileBytes(MakeRecords({"XAUUSD", "AUDCAD"}), std::string(50, '\xEE'))},
};
// Never a server folder, so its file is never touched.
const std::string kDownloadsFile = kHistory + "\\downloads\\symbols.sel";

std::string ServerFile(const std::string& server) { return kHistory + "\\" + server + "\\symbols.sel"; }

std::size_t RecordCount(const Server& server) { return Testing::RecordsOf(server.bytes).size(); }

// ---- Watching the run ---------------------------------------------------------------------------

std::vector<HANDLE> openedFiles;

HANDLE WINAPI RecordOpened(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE templateFile) {
    const HANDLE file = Sys::RealCalls().CreateFileA(path, access, share, security, disposition, flags, templateFile);
    if (file != INVALID_HANDLE_VALUE) openedFiles.push_back(file);
    return file;
}

struct RunResult {
    std::vector<Testing::Box> boxes;
    int keyReads;
    std::string output;
    int status;
};

RunResult RunFromTheTerminal(bool trace) {
    const Testing::SystemRecorder recorder;
    Sys::Table().CreateFileA = RecordOpened;
    openedFiles.clear();
    std::string program = "quovalinder";
    std::string mode = trace ? "debug" : "plain";
    char* argv[] = {program.data(), mode.data(), nullptr};
    const int status = RunProgram(2, argv);
    return {recorder.Record().boxes, recorder.Record().keyReads, recorder.Output(), status};
}

// ---- What each failure must lead to ---------------------------------------------------------------

struct Outcome {
    std::optional<std::string> errorText;  // the error box; the closing notice when there is none
    std::set<std::string> rewritten;       // the servers whose files are completely rewritten
    std::string console;                   // a failure text the file object also writes to the console
    bool consoleAfterEnd = false;          // written when the file object goes, after the END step
    bool keepsLastFile = false;            // the close the system refused leaves that file open
};

// One call the run makes, in the order it makes them, and what its failure leads to.
struct PlannedCall {
    Fault::Call call;
    std::string what;
    std::function<Outcome(DWORD error, const std::vector<HANDLE>& opened)> whenFailed;
};

struct Entry {
    std::string name;
    bool folder;
};

// The entries a folder search yields, in the platform's own order.
std::vector<Entry> SearchEntries(const std::string& pattern) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA found{};
    const HANDLE search = Sys::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (Sys::FindNextFileA(search, &found));
    Sys::FindClose(search);
    return entries;
}

bool IsServerFolder(const Entry& entry) {
    return entry.folder && entry.name != "." && entry.name != ".." && entry.name != "downloads";
}

const Server& ServerNamed(const std::string& name) {
    for (const Server& server : kServers)
        if (server.name == name) return server;
    throw std::logic_error("no server " + name);
}

class RunPlan {
public:
    // Each server's file is opened once for the run and once more, for no access, to look up its
    // path before the write. Its final path is the path it was opened by, so it is not looked up.
    static constexpr std::size_t kOpensPerServer = 2;

    RunPlan(const Testing::TempTree& tree, const std::vector<Entry>& listing, bool trace) : tree_(tree), trace_(trace) {
        for (const Entry& entry : listing)
            if (IsServerFolder(entry)) servers_.push_back(entry.name);
        PlanDiscovery(listing);
        for (std::size_t index = 0; index < servers_.size(); ++index) PlanServer(index);
        Add(Fault::Call::CloseHandle, "closing the last file as the run ends", [this](DWORD error, const auto& opened) {
            Outcome outcome = Finished(All());
            outcome.console = ClosingText(servers_.size() - 1, opened, error);
            outcome.consoleAfterEnd = true;
            outcome.keepsLastFile = true;
            return outcome;
        });
    }

    const std::vector<PlannedCall>& Calls() const { return calls_; }
    std::set<std::string> All() const { return {servers_.begin(), servers_.end()}; }
    static Outcome Finished(std::set<std::string> rewritten) {
        Outcome outcome;
        outcome.rewritten = std::move(rewritten);
        return outcome;
    }

private:
    void Add(Fault::Call call, std::string what, std::function<Outcome(DWORD, const std::vector<HANDLE>&)> whenFailed) {
        calls_.push_back({call, std::move(what), std::move(whenFailed)});
    }

    static Outcome Failed(std::string text, std::set<std::string> rewritten = {}) {
        Outcome outcome = Finished(std::move(rewritten));
        outcome.errorText = std::move(text);
        return outcome;
    }

    std::set<std::string> First(std::size_t count) const {
        return {servers_.begin(), servers_.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    std::string Path(std::size_t server) const { return tree_.Path(ServerFile(servers_[server])); }

    enum Open : std::size_t { TheFile, PathLookUp };

    std::string ClosingText(std::size_t server, const std::vector<HANDLE>& opened, DWORD error, Open open = TheFile) const {
        return Testing::CloseText(Path(server), Testing::EightHexDigits(opened.at(server * kOpensPerServer + open)),
                                  error);
    }

    // A look-up whose close the system refused: the text goes to the console too.
    std::function<Outcome(DWORD, const std::vector<HANDLE>&)> LookUpCloseFails(std::size_t server, Open open) const {
        return [this, server, open, before = First(server)](DWORD error, const auto& opened) {
            Outcome outcome = Failed(ClosingText(server, opened, error, open), before);
            outcome.console = *outcome.errorText;
            return outcome;
        };
    }

    void PlanDiscovery(const std::vector<Entry>& listing) {
        // Without a current folder there is no start folder, and nothing is a terminal.
        Add(Fault::Call::GetCurrentDirectoryA, "reading the current folder",
            [](DWORD, const auto&) { return Failed(kNotInTerminal); });
        // The terminal's folder holds no symbols.sel: a failed search says just that.
        Add(Fault::Call::FindFirstFileA, "looking for symbols.sel in the terminal's folder",
            [this](DWORD, const auto&) { return Finished(All()); });
        Add(Fault::Call::FindFirstFileA, "starting the listing of history",
            [](DWORD error, const auto&) { return Failed(Testing::GetListText(error)); });
        // A continuation that fails ends the listing quietly with the folders found until then.
        for (std::size_t listed = 1; listed <= listing.size(); ++listed) {
            std::set<std::string> found;
            for (std::size_t index = 0; index < listed; ++index)
                if (IsServerFolder(listing[index])) found.insert(listing[index].name);
            Add(Fault::Call::FindNextFileA, "continuing the listing after " + listing[listed - 1].name,
                [found](DWORD, const auto&) { return found.empty() ? Failed(kNoServerFolders) : Finished(found); });
        }
    }

    void PlanServer(std::size_t server) {
        const std::string& name = servers_[server];
        // A file that cannot be seen is taken for a folder without one, and passed over.
        Add(Fault::Call::FindFirstFileA, "looking for " + name + "\\symbols.sel", [this, name](DWORD, const auto&) {
            std::set<std::string> rewritten = All();
            rewritten.erase(name);
            return Finished(rewritten);
        });
        const std::set<std::string> before = First(server);
        if (server > 0)
            Add(Fault::Call::CloseHandle, "closing the file before " + name,
                [this, server, before](DWORD error, const auto& opened) {
                    Outcome outcome = Failed(ClosingText(server - 1, opened, error), before);
                    outcome.console = *outcome.errorText;
                    return outcome;
                });
        const std::string path = Path(server);
        // An open that fails without a recorded error leaves no handle for the size to be read from.
        Add(Fault::Call::CreateFileA, "opening " + name, [path, before](DWORD error, const auto&) {
            if (error != 0) return Failed(Testing::PrimeCreateText(path, "OPEN_EXISTING", error), before);
            Outcome outcome = Failed(Testing::MissingHandleText("Size", path), before);
            outcome.console = *outcome.errorText;
            return outcome;
        });
        const auto failedWith = [path, before](std::string (*text)(const std::string&, DWORD)) {
            return [path, before, text](DWORD error, const auto&) { return Failed(text(path, error), before); };
        };
        Add(Fault::Call::GetFileSize, "sizing " + name, failedWith(Testing::SizeText));
        Add(Fault::Call::GetFinalPathNameByHandleA, "asking where " + name + "'s file really is",
            failedWith(Testing::FinalPathText));
        Add(Fault::Call::GetFinalPathNameByHandleW, "asking for the exact names of " + name + "'s final path",
            failedWith(Testing::ExactFinalPathText));
        Add(Fault::Call::GetFileInformationByHandle, "noting the size and time of " + name + " as opened",
            failedWith(Testing::IdentityText));
        Add(Fault::Call::GetFileInformationByHandleEx, "noting the change time of " + name + " as opened",
            failedWith(Testing::ChangeTimeText));
        Add(Fault::Call::SetFilePointer, "positioning " + name + " for reading", failedWith(Testing::SetPointerText));
        const auto outOfMemory = [before](DWORD, const auto&) { return Failed(kUnknownError, before); };
        if (server == 0)
            for (const char* list : trace_ ? std::vector{"working", "ordered"} : std::vector{"working"})
                Add(Fault::Call::Allocate, std::string("making the ") + list + " list for " + name, outOfMemory);
        if (trace_) {
            for (std::size_t record = 0; record < RecordCount(ServerNamed(name)); ++record)
                Add(Fault::Call::ReadFile, "reading record " + std::to_string(record) + " of " + name,
                    failedWith(Testing::ReadText));
        } else {
            Add(Fault::Call::ReadFile, "reading the records of " + name, failedWith(Testing::ReadText));
            Add(Fault::Call::Allocate, "making the keys for " + name, outOfMemory);
        }
        Add(Fault::Call::GetFileInformationByHandle, "checking that " + name + " is still as opened",
            failedWith(Testing::IdentityText));
        Add(Fault::Call::GetFileInformationByHandleEx, "checking the change time of " + name,
            failedWith(Testing::ChangeTimeText));
        // A path that cannot be opened leads to the file no more.
        Add(Fault::Call::CreateFileA, "looking up the path of " + name,
            [path, before](DWORD, const auto&) { return Failed(Testing::ChangedText(path), before); });
        Add(Fault::Call::GetFileInformationByHandle, "identifying the file at the path of " + name,
            failedWith(Testing::IdentityText));
        Add(Fault::Call::CloseHandle, "closing the look-up of the path of " + name, LookUpCloseFails(server, PathLookUp));
        Add(Fault::Call::SetFilePointer, "positioning " + name + " for reading again",
            failedWith(Testing::SetPointerText));
        Add(Fault::Call::ReadFile, "reading the records of " + name + " again", failedWith(Testing::ReadText));
        Add(Fault::Call::SetFilePointer, "positioning " + name + " for writing", failedWith(Testing::SetPointerText));
        // The records are written again in full after a failed write, so none is lost.
        Add(Fault::Call::WriteFile, "writing " + name, [path, rewritten = First(server + 1)](DWORD error, const auto&) {
            return Failed(Testing::WriteText(path, error), rewritten);
        });
    }

    const Testing::TempTree& tree_;
    const bool trace_;
    std::vector<std::string> servers_;
    std::vector<PlannedCall> calls_;
};

// ---- The terminal and the checks ------------------------------------------------------------------

class FaultMatrix {
public:
    explicit FaultMatrix(bool trace) : trace_(trace) {
        for (const Server& server : kServers) tree_.MakeFolder(kHistory + "\\" + server.name);
        tree_.MakeFolder(kHistory + "\\downloads");
        ResetFiles();
        tree_.MakeFile(kHistory + "\\notes.txt", "not a folder");
        plan_.emplace(tree_, SearchEntries(tree_.Path(kHistory) + "\\*"), trace);
    }

    const RunPlan& Plan() const { return *plan_; }

    void ResetFiles() const {
        for (const Server& server : kServers) tree_.MakeFile(ServerFile(server.name), server.bytes);
        tree_.MakeFile(kDownloadsFile, kServers[0].bytes);
    }

    RunResult Run() const {
        const Testing::CurrentFolderGuard inTerminal(tree_.Native(kTerminal));
        return RunFromTheTerminal(trace_);
    }

    void ExpectOutcome(const Outcome& expected, const RunResult& run) const {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.boxes, std::vector<Testing::Box>{expected.errorText ? ErrorBox(*expected.errorText)
                                                                           : kClosingNotice});
        EXPECT_EQ(run.keyReads, trace_ ? 2 : 0);
        ExpectConsole(expected, run.output, trace_);
        for (const Server& server : kServers) {
            const bool rewritten = expected.rewritten.contains(server.name);
            EXPECT_EQ(tree_.ReadFile(ServerFile(server.name)),
                      rewritten ? Testing::SortedFileBytes(server.bytes) : server.bytes)
                << server.name << (rewritten ? " is not completely rewritten" : " is not untouched");
        }
        EXPECT_EQ(tree_.ReadFile(kDownloadsFile), kServers[0].bytes);
        ExpectNothingLeftOpen(expected);
    }

private:
    static void ExpectConsole(const Outcome& expected, const std::string& output, bool trace) {
        const std::string console = expected.console.empty() ? "" : expected.console + "\n";
        if (!trace) {
            EXPECT_EQ(output, console);
        } else if (expected.consoleAfterEnd) {
            EXPECT_TRUE(output.ends_with("\n" + kEndBanner + "\n" + console)) << output;
        } else {
            EXPECT_TRUE(output.ends_with("\n" + console + kEndBanner + "\n")) << output;
        }
    }

    void ExpectNothingLeftOpen(const Outcome& expected) const {
        EXPECT_EQ(Sys::OpenSearches(), searchesBefore_) << "a folder search was left open";
        if (expected.keepsLastFile) {
            // The close that failed was a pretended one: the file is really still open.
            ASSERT_EQ(Sys::OpenFiles(), filesBefore_ + 1);
            Sys::CloseHandle(openedFiles.at(openedFiles.size() - RunPlan::kOpensPerServer));
        }
        EXPECT_EQ(Sys::OpenFiles(), filesBefore_) << "a file was left open";
    }

    const bool trace_;
    Testing::TempTree tree_;
    std::optional<RunPlan> plan_;
    const std::uint32_t filesBefore_ = Sys::OpenFiles();
    const std::uint32_t searchesBefore_ = Sys::OpenSearches();
};

// ---- The countdowns -------------------------------------------------------------------------------

struct Countdown {
    bool trace;
    DWORD error;
};

void PrintTo(const Countdown& countdown, std::ostream* out) {
    *out << (countdown.trace ? "trace" : "plain") << " run, error " << countdown.error;
}

class EveryCallFails : public testing::TestWithParam<Countdown> {};

TEST_P(EveryCallFails, InTurnWithItsExactOutcome) {
    const FaultMatrix matrix(GetParam().trace);
    const std::vector<PlannedCall>& calls = matrix.Plan().Calls();
    for (std::uint64_t nth = 1;; ++nth) {
        matrix.ResetFiles();
        Fault::Arm({.call = Fault::Call::Any, .nth = nth, .error = GetParam().error});
        const RunResult run = matrix.Run();
        Fault::Disarm();
        if (!Fault::Fired()) {
            EXPECT_EQ(nth, calls.size() + 1) << "the run made other calls than planned";
            matrix.ExpectOutcome(RunPlan::Finished(matrix.Plan().All()), run);
            break;
        }
        ASSERT_LE(nth, calls.size()) << "the run made more calls than planned";
        const PlannedCall& call = calls[nth - 1];
        SCOPED_TRACE("call " + std::to_string(nth) + ", " + call.what);
        matrix.ExpectOutcome(call.whenFailed(GetParam().error, openedFiles), run);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, EveryCallFails,
                         testing::Values(Countdown{false, ERROR_ACCESS_DENIED}, Countdown{true, ERROR_ACCESS_DENIED},
                                         Countdown{false, 0}, Countdown{true, 0}));

struct ShortCountdown {
    bool trace;
    Fault::Call call;
};

void PrintTo(const ShortCountdown& countdown, std::ostream* out) {
    *out << (countdown.trace ? "trace" : "plain") << " run, short "
         << (countdown.call == Fault::Call::ReadFile ? "reads" : "writes");
}

class EveryTransferComesUpShort : public testing::TestWithParam<ShortCountdown> {};

// A short transfer is no system error: its text ends with the system's text for code 0.
TEST_P(EveryTransferComesUpShort, InTurnWithItsExactOutcome) {
    const FaultMatrix matrix(GetParam().trace);
    std::vector<const PlannedCall*> transfers;
    for (const PlannedCall& call : matrix.Plan().Calls())
        if (call.call == GetParam().call) transfers.push_back(&call);
    for (std::uint64_t nth = 1;; ++nth) {
        matrix.ResetFiles();
        Fault::Arm({.call = GetParam().call, .nth = nth, .error = 0, .effect = Fault::Effect::Short});
        const RunResult run = matrix.Run();
        Fault::Disarm();
        if (!Fault::Fired()) {
            EXPECT_EQ(nth, transfers.size() + 1);
            break;
        }
        ASSERT_LE(nth, transfers.size());
        SCOPED_TRACE("short " + transfers[nth - 1]->what);
        matrix.ExpectOutcome(transfers[nth - 1]->whenFailed(0, openedFiles), run);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, EveryTransferComesUpShort,
                         testing::Values(ShortCountdown{false, Fault::Call::ReadFile},
                                         ShortCountdown{true, Fault::Call::ReadFile},
                                         ShortCountdown{false, Fault::Call::WriteFile},
                                         ShortCountdown{true, Fault::Call::WriteFile}));

}  // namespace
