// The countdown over a whole run: a portable terminal (terminal.exe beside history, not running)
// with three server folders is sorted again and again,
// and each time the next one of the calls to the system that can fail is made to fail (call 1,
// then call 2, ...) until a run gets through without meeting the fault. Every step is held to
// its exact outcome, worked out beforehand from the order in which the run makes its calls (which
// differs by mode: trace mode reads a record at a time into the working list and selects into the
// ordered one, plain mode reads a file at once and orders it in place with keys of its own) and
// from the program's own texts: the box, the console, every file untouched or completely
// rewritten, a sorting backup left beside a file only from its write on, and nothing left open.
// A run may also start with a sorting backup that an earlier run left beside the first server's
// file: finished, with the file's write cut part of the way, or unfinished.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/journal.h"
#include "app/records_digest.h"
#include "app/program_paths.h"
#include "app/run.h"
#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/failure_texts.h"
#include "support/process_list.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/utf16.h"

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

// Where a run starts, and the history folder that holds the servers. An installation folder's
// servers are in the history of the data folder whose origin.txt names it, found in the user's
// application data: below %APPDATA% for the exe, in the Wine prefix (a folder holding drive_c)
// for the Linux program.
struct Layout {
    std::string name;
    std::string start;
    std::string history;
    bool installation;
};

const std::string kInstallation = "drive_c\\Program Files (x86)\\Alpari MT4";
const std::string kRoaming = "drive_c\\users\\trader\\AppData\\Roaming";
const std::string kDataRoot = kRoaming + "\\MetaQuotes\\Terminal";
const std::string kDataFolder = kDataRoot + "\\0A1B2C3D4E5F60718293A4B5C6D7E8F9";

const Layout kTerminalLayout{"terminal", kTerminal, kTerminal + "\\history", false};
const Layout kInstallationLayout{"installation", kInstallation, kDataFolder + "\\history", true};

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
// The processes of the machine while the matrix runs: Wine's own service, passed over by its name,
// and another installation's terminal, passed over by its path.
const std::vector<Testing::ListedProcess> kProcesses = {
    {"explorer.exe", "C:\\windows\\explorer.exe"},
    {"terminal.exe", "C:\\Program Files (x86)\\MetaTrader 4\\terminal.exe"},
};
constexpr std::size_t kOtherTerminal = 1;

// Never a server folder, so its file is never touched.
std::string DownloadsFile(const Layout& layout) { return layout.history + "\\downloads\\symbols.sel"; }

std::string ServerFile(const Layout& layout, const std::string& server) {
    return layout.history + "\\" + server + "\\symbols.sel";
}
std::string BackupFile(const Layout& layout, const std::string& server) {
    return ServerFile(layout, server) + ".sorting-backup";
}

std::size_t RecordCount(const Server& server) { return Testing::RecordsOf(server.bytes).size(); }

// What an earlier run left beside the first server's file.
enum class Found : std::uint8_t {
    Nothing,
    CutWrite,          // a finished backup, and the file's write cut after 200 bytes of its records
    UnfinishedBackup,  // the records as read without the trailer: the run ended while writing it
};

std::string CutWriteBytes(const std::string& bytes) {
    constexpr std::size_t kWritten = 4 + 200;
    return Testing::SortedFileBytes(bytes).substr(0, kWritten) + bytes.substr(kWritten);
}

std::string FoundBackupBytes(const std::string& bytes, Found found) {
    const SymbolList records = Testing::RecordsOf(bytes);
    if (found == Found::UnfinishedBackup) return Testing::RecordBytes(records);
    return Testing::RecordBytes(records) +
           TrailerBytes({static_cast<std::uint32_t>(records.size()), bytes.size(), RecordsDigest(records),
                         RecordsDigest(Testing::RecordsOf(Testing::SortedFileBytes(bytes)))});
}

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

// The user's application data that the exe reads from %APPDATA%, and how often it asked.
std::string applicationData;
int applicationDataReads = 0;

DWORD WINAPI TreeApplicationData(LPCSTR, LPSTR buffer, DWORD size) {
    ++applicationDataReads;
    if (applicationData.size() >= size) return static_cast<DWORD>(applicationData.size() + 1);
    std::memcpy(buffer, applicationData.c_str(), applicationData.size() + 1);
    return static_cast<DWORD>(applicationData.size());
}

RunResult RunFromTheTerminal(bool trace) {
    const Testing::SystemRecorder recorder;
    Sys::Table().CreateFileA = RecordOpened;
    Sys::Table().GetEnvironmentVariableA = TreeApplicationData;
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
    std::set<std::string> backedUp;        // the servers whose sorting backup stays for the next run
    std::set<std::string> putBack;         // the servers whose file the backup found beside it put back
    std::set<std::string> kept;            // the servers whose unfinished backup is kept as .partial-backup
    std::string console;                   // a failure text the file object also writes to the console
    std::optional<std::string> unreached;  // the box before the closing notice names this folder and why
    bool consoleAfterEnd = false;          // written when the file object goes, after the END step
    bool consoleMidRun = false;            // written while the run goes on (trace mode writes more after it)
    HANDLE keptOpen = nullptr;             // a file, process or snapshot whose close the system refused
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

// What the run meets on its way to the servers of an installation folder.
struct InstallationWay {
    bool readsApplicationData;       // the exe reads %APPDATA%
    std::vector<Entry> rootListing;  // the folder of the data folders
};

class RunPlan {
public:
    // Each server's file is opened once for the run, its backup once, the backup's folder once to
    // flush it, and the file once more, for no access, to look up its path before the write. Its
    // final path is the path it was opened by, so it is not looked up.
    static constexpr std::size_t kOpensPerServer = 4;

    RunPlan(const Testing::TempTree& tree, const Layout& layout, const std::vector<Entry>& listing, bool trace,
            const InstallationWay& way, Found found, bool heldFilesStay)
        : tree_(tree),
          layout_(layout),
          trace_(trace),
          originOpenings_(layout.installation ? 2 : 0),
          found_(found),
          heldFilesStay_(heldFilesStay) {
        for (const Entry& entry : listing)
            if (IsServerFolder(entry)) servers_.push_back(entry.name);
        if (found_ != Found::Nothing) foundBackups_ = {servers_[0]};
        if (layout.installation) {
            PlanInstallationDiscovery(listing, way);
        } else {
            PlanDiscovery(listing);
        }
        PlanTerminalCheck();
        if (found_ == Found::UnfinishedBackup) {
            PlanServer(0);
            Add(Fault::Call::CloseHandle, "closing the file whose backup is kept",
                [this](DWORD error, const auto& opened) {
                    Outcome outcome = Unfaulted();
                    outcome.console = ClosingText(0, opened, error);
                    outcome.consoleAfterEnd = true;
                    outcome.keptOpen = Opened(0, opened);
                    return outcome;
                });
            return;
        }
        for (std::size_t index = 0; index < servers_.size(); ++index) PlanServer(index);
        Add(Fault::Call::CloseHandle, "closing the last file as the run ends", [this](DWORD error, const auto& opened) {
            Outcome outcome = Finished(All());
            outcome.console = ClosingText(servers_.size() - 1, opened, error);
            outcome.consoleAfterEnd = true;
            outcome.keptOpen = Opened(servers_.size() - 1, opened);
            return outcome;
        });
    }

    const std::vector<PlannedCall>& Calls() const { return calls_; }
    // The outcome of a run that meets no fault: an unfinished backup found stops it with its box.
    Outcome Unfaulted() const {
        if (found_ != Found::UnfinishedBackup) return Finished(All());
        Outcome outcome = Failed(Testing::KeptBackupText(true, Path(0), IncompleteBackupPath(Path(0))));
        outcome.kept = {servers_[0]};
        return outcome;
    }
    std::set<std::string> All() const { return {servers_.begin(), servers_.end()}; }
    static Outcome Finished(std::set<std::string> rewritten) {
        Outcome outcome;
        outcome.rewritten = std::move(rewritten);
        return outcome;
    }

private:
    // A backup found beside a file stays there until the run gets through that file, which removes
    // an applied one and keeps an unfinished one (the run ending there); a file it has put back is as
    // read from then on, unless rewritten.
    void Add(Fault::Call call, std::string what, std::function<Outcome(DWORD, const std::vector<HANDLE>&)> whenFailed) {
        calls_.push_back({call, std::move(what),
                          [this, whenFailed = std::move(whenFailed), found = foundBackups_, putBack = putBack_](
                              DWORD error, const std::vector<HANDLE>& opened) {
                              Outcome outcome = whenFailed(error, opened);
                              outcome.putBack.insert(putBack.begin(), putBack.end());
                              if (found.empty()) return outcome;
                              const bool throughTheFile =
                                  !outcome.kept.empty() ||
                                  (!outcome.errorText && outcome.rewritten.contains(servers_[0]));
                              if (!throughTheFile) {
                                  outcome.backedUp.insert(found.begin(), found.end());
                              } else if (found_ == Found::UnfinishedBackup) {
                                  const Outcome kept = Unfaulted();
                                  outcome.errorText = kept.errorText;
                                  outcome.kept = kept.kept;
                                  outcome.rewritten.clear();
                              }
                              return outcome;
                          }});
    }

    static Outcome Failed(std::string text, std::set<std::string> rewritten = {}) {
        Outcome outcome = Finished(std::move(rewritten));
        outcome.errorText = std::move(text);
        return outcome;
    }

    std::set<std::string> First(std::size_t count) const {
        return {servers_.begin(), servers_.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    std::string Path(std::size_t server) const { return tree_.Path(ServerFile(layout_, servers_[server])); }
    std::string BackupPath(std::size_t server) const { return tree_.Path(BackupFile(layout_, servers_[server])); }

    enum Open : std::size_t { TheFile, TheBackup, BackupFolder, PathLookUp, FoundBackupLookUp, FoundBackup };

    // The handle of one of a server's openings among those the run opened: after every opening of
    // origin.txt, each server's file, its backup, the backup's folder, and the look-up of its path.
    // What stands at the name of a backup found beside the first file is looked at, and the backup
    // read, right after that file's opening.
    HANDLE Opened(std::size_t server, const std::vector<HANDLE>& opened, Open open = TheFile) const {
        const std::size_t first = originOpenings_ + server * kOpensPerServer;
        if (open == FoundBackupLookUp) return opened.at(first + 1);
        if (open == FoundBackup) return opened.at(first + 2);
        const bool afterFoundBackup = found_ != Found::Nothing && (server > 0 || open != TheFile);
        return opened.at(first + open + (afterFoundBackup ? 2 : 0));
    }
    std::string ClosingText(std::size_t server, const std::vector<HANDLE>& opened, DWORD error, Open open = TheFile) const {
        return Testing::CloseText(Path(server), Testing::EightHexDigits(Opened(server, opened, open)), error);
    }
    std::string BackupClosingText(std::size_t server, const std::vector<HANDLE>& opened, DWORD error) const {
        return Testing::CloseText(BackupPath(server), Testing::EightHexDigits(Opened(server, opened, TheBackup)),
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

    void PlanHistoryListing(const std::vector<Entry>& listing) {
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

    // Nothing the system refuses while it looks for the running terminal stops the run.
    void PlanTerminalCheck() {
        const auto goesOn = [this](DWORD, const auto&) { return Finished(All()); };
        const auto keeps = [this](HANDLE handle) {
            return [this, handle](DWORD, const auto&) {
                Outcome outcome = Finished(All());
                outcome.keptOpen = handle;
                return outcome;
            };
        };
        Add(Fault::Call::CreateToolhelp32Snapshot, "listing the processes", goesOn);
        Add(Fault::Call::Process32First, "taking the first process", goesOn);
        Add(Fault::Call::Process32Next, "taking the other installation's terminal", goesOn);
        Add(Fault::Call::OpenProcess, "opening the other terminal", goesOn);
        Add(Fault::Call::QueryFullProcessImageNameA, "asking for the other terminal's program path", goesOn);
        Add(Fault::Call::CloseHandle, "closing the other terminal",
            keeps(Testing::ProcessList::Process(kOtherTerminal)));
        // Its program, of another path, is opened to tell which it is: it is on no disk here.
        Add(Fault::Call::CreateFileA, "opening the other terminal's program", goesOn);
        Add(Fault::Call::Process32Next, "reaching the end of the processes", goesOn);
        Add(Fault::Call::CloseHandle, "closing the snapshot", keeps(Testing::ProcessList::Snapshot()));
    }

    // The terminal's installation folder, read from origin.txt, before the first file: one that
    // cannot be read leaves the data folder itself, and the run goes on.
    void PlanInstallationBeforeTheFirstFile() {
        Add(Fault::Call::CreateFileA, "looking for origin.txt beside history",
            [this](DWORD, const auto&) { return Finished(All()); });
    }

    // Reading origin.txt, the nth opening of it in the run; a close that fails leaves it open.
    void PlanOriginRead(const std::string& when, std::size_t opening, const Outcome& unread) {
        const auto notRead = [unread](DWORD, const auto&) { return unread; };
        Add(Fault::Call::CreateFileA, "opening origin.txt " + when, notRead);
        Add(Fault::Call::GetFileSize, "sizing origin.txt " + when, notRead);
        Add(Fault::Call::ReadFile, "reading origin.txt " + when, notRead);
        Add(Fault::Call::CloseHandle, "closing origin.txt " + when, [this, opening](DWORD, const auto& opened) {
            Outcome outcome = Finished(All());
            outcome.keptOpen = opened.at(opening);
            return outcome;
        });
    }

    void PlanInstallationDiscovery(const std::vector<Entry>& listing, const InstallationWay& way) {
        const Outcome noDataFolder = Failed(InstallationText());
        const auto refused = [noDataFolder](DWORD, const auto&) { return noDataFolder; };
        Add(Fault::Call::GetCurrentDirectoryA, "reading the current folder",
            [](DWORD, const auto&) { return Failed(kNotInTerminal); });
        // A probe that fails finds nothing, as it finds no symbols.sel nor history there.
        Add(Fault::Call::FindFirstFileA, "looking for symbols.sel in the installation folder",
            [this](DWORD, const auto&) { return Finished(All()); });
        Add(Fault::Call::FindFirstFileA, "looking for history in the installation folder",
            [this](DWORD, const auto&) { return Finished(All()); });
        // Without terminal.exe the folder holds no data folders either.
        Add(Fault::Call::FindFirstFileA, "looking for terminal.exe",
            [](DWORD, const auto&) { return Failed(kNotInTerminal); });
        if (way.readsApplicationData) Add(Fault::Call::GetEnvironmentVariableA, "reading %APPDATA%", refused);
        Add(Fault::Call::FindFirstFileA, "starting the listing of the data folders", refused);
        bool dataFolderListed = false;
        for (const Entry& entry : way.rootListing) {
            dataFolderListed = dataFolderListed || (entry.folder && kDataFolder.ends_with("\\" + entry.name));
            Add(Fault::Call::FindNextFileA, "continuing the listing of the data folders after " + entry.name,
                [this, dataFolderListed, noDataFolder](DWORD, const auto&) {
                    return dataFolderListed ? Finished(All()) : noDataFolder;
                });
        }
        PlanOriginRead("of the data folder", 0, noDataFolder);
        Add(Fault::Call::FindFirstFileA, "looking for history in the data folder", refused);
        PlanHistoryListing(listing);
        PlanOriginRead("before the first file", 1, Finished(All()));
    }

    std::string InstallationText() const {
        return "Приложение находится в каталоге установки терминала МТ4:\n" + tree_.Path(kInstallation) +
               "\nФайлы \"symbols.sel\" этого терминала находятся в его каталоге данных.\n"
               "Откройте каталог данных в терминале через меню \"Файл\" > \"Открыть каталог данных\", "
               "скопируйте приложение в этот каталог и запустите его оттуда.";
    }

    void PlanDiscovery(const std::vector<Entry>& listing) {
        // Without a current folder there is no start folder, and nothing is a terminal.
        Add(Fault::Call::GetCurrentDirectoryA, "reading the current folder",
            [](DWORD, const auto&) { return Failed(kNotInTerminal); });
        // The terminal's folder holds no symbols.sel: a failed search says just that.
        Add(Fault::Call::FindFirstFileA, "looking for symbols.sel in the terminal's folder",
            [this](DWORD, const auto&) { return Finished(All()); });
        PlanHistoryListing(listing);
        // Without origin.txt beside history the terminal's installation is its own folder.
        PlanInstallationBeforeTheFirstFile();
    }

    void PlanServer(std::size_t server) {
        const std::string& name = servers_[server];
        // A file that cannot be seen is passed over, and named with the error before the closing notice.
        Add(Fault::Call::FindFirstFileA, "looking for " + name + "\\symbols.sel", [this, name](DWORD error, const auto&) {
            std::set<std::string> rewritten = All();
            rewritten.erase(name);
            Outcome outcome = Finished(rewritten);
            outcome.unreached = "\"" + name + "\"\nНе удалось проверить каталог, код ошибки " + std::to_string(error) + ".";
            return outcome;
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
        // A backup that cannot be seen is taken for none: the new one is made only where none is.
        const bool restores = server == 0 && found_ != Found::Nothing;
        Add(Fault::Call::FindFirstFileA, "looking for a sorting backup beside " + name,
            [this, restores, backupPath = BackupPath(server)](DWORD, const auto&) {
                if (!restores) return Finished(All());
                return Failed(Testing::PrimeCreateText(backupPath, "CREATE_NEW", ERROR_FILE_EXISTS));
            });
        if (restores) {
            PlanRestore(server);
            if (found_ == Found::UnfinishedBackup) return;
        }
        // Nor is one under the short name, which no earlier run made here.
        Add(Fault::Call::FindFirstFileA, "looking for a sorting backup of the short name beside " + name,
            [this](DWORD, const auto&) { return Finished(All()); });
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
        }
        PlanBackup(server, before, outOfMemory);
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
        // From the write on, the backup stays for the next run until the file is on the disk. The
        // records are written again in full after a failed write, so none is lost.
        const auto writtenAndBackedUp = [path, name, rewritten = First(server + 1)](std::string (*text)(const std::string&,
                                                                                                         DWORD)) {
            return [path, name, rewritten, text](DWORD error, const auto&) {
                Outcome outcome = Failed(text(path, error), rewritten);
                outcome.backedUp = {name};
                return outcome;
            };
        };
        Add(Fault::Call::WriteFile, "writing " + name, writtenAndBackedUp(Testing::WriteText));
        Add(Fault::Call::FlushFileBuffers, "flushing " + name + " to the disk", writtenAndBackedUp(Testing::FlushText));
        const std::string backupPath = BackupPath(server);
        Add(Fault::Call::DeleteFileA, "removing the backup of " + name,
            [backupPath, name, rewritten = First(server + 1)](DWORD error, const auto&) {
                Outcome outcome = Failed(Testing::RemoveBackupText(backupPath, error), rewritten);
                outcome.backedUp = {name};
                return outcome;
            });
    }

    // The backup an earlier run left beside the file is read whole. An unfinished one is kept aside
    // and ends the run; from a finished one the records as read are written back over a cut write
    // and flushed before the backup goes, and the file is identified again.
    void PlanRestore(std::size_t server) {
        const std::string& name = servers_[server];
        const std::string path = Path(server);
        const std::string backupPath = BackupPath(server);
        const auto failedWith = [](const std::string& failedPath, std::string (*text)(const std::string&, DWORD)) {
            return [failedPath, text](DWORD error, const auto&) { return Failed(text(failedPath, error)); };
        };
        const std::string found = "the backup found beside " + name;
        PlanLookAtName(backupPath, found, [this, server](const auto& opened) { return Opened(server, opened, FoundBackupLookUp); },
                       LookedAtBackupHeldOpen(server));
        Add(Fault::Call::CreateFileA, "opening " + found, [backupPath](DWORD error, const auto&) {
            if (error != 0) return Failed(Testing::PrimeCreateText(backupPath, "OPEN_EXISTING", error));
            Outcome outcome = Failed(Testing::MissingHandleText("Size", backupPath));
            outcome.console = *outcome.errorText;
            return outcome;
        });
        Add(Fault::Call::GetFileSize, "sizing " + found, failedWith(backupPath, Testing::SizeText));
        Add(Fault::Call::ReadFile, "reading " + found, failedWith(backupPath, Testing::ReadText));
        // Once read, the backup's close is of no consequence: the run goes on, the text on the console.
        // Where the system keeps a file that is still open from being removed or renamed, the backup
        // stays where it is, with the box of the call that the system refused.
        Add(Fault::Call::CloseHandle, "closing " + found, [this, server](DWORD error, const auto& opened) {
            const HANDLE backup = Opened(server, opened, FoundBackup);
            Outcome outcome = heldFilesStay_ ? BackupHeldOpen(server) : Unfaulted();
            outcome.console = Testing::CloseText(BackupPath(server), Testing::EightHexDigits(backup), error);
            outcome.consoleMidRun = true;
            outcome.keptOpen = backup;
            return outcome;
        });
        if (found_ == Found::UnfinishedBackup) {
            // Nothing stands at the name it is kept under: the look finds no file there.
            const std::string keptPath = IncompleteBackupPath(path);
            Add(Fault::Call::CreateFileA, "looking at the name the unfinished backup of " + name + " is kept under",
                [keptPath](DWORD error, const auto&) {
                    return Failed(Testing::WhatStandsAtText(keptPath, "Не открыто имя файла:", error));
                });
            Add(Fault::Call::MoveFileExA, "keeping the unfinished backup of " + name,
                failedWith(backupPath, Testing::KeepBackupText));
            foundBackups_.clear();
            return;
        }
        const auto outOfMemory = [](DWORD, const auto&) { return Failed(kUnknownError); };
        Add(Fault::Call::Allocate, "taking the records of the backup of " + name, outOfMemory);
        Add(Fault::Call::Allocate, "copying them to be ordered", outOfMemory);
        Add(Fault::Call::Allocate, "making the keys that order them", outOfMemory);
        Add(Fault::Call::Allocate, "taking the records of " + name + " as found", outOfMemory);
        Add(Fault::Call::SetFilePointer, "positioning " + name + " to compare it with its backup",
            failedWith(path, Testing::SetPointerText));
        Add(Fault::Call::ReadFile, "reading the records of " + name + " as found", failedWith(path, Testing::ReadText));
        Add(Fault::Call::SetFilePointer, "positioning " + name + " to put it back",
            failedWith(path, Testing::SetPointerText));
        Add(Fault::Call::WriteFile, "putting back the records of " + name, failedWith(path, Testing::WriteText));
        putBack_ = {name};
        Add(Fault::Call::FlushFileBuffers, "flushing " + name + " as put back", failedWith(path, Testing::FlushText));
        Add(Fault::Call::DeleteFileA, "removing " + found,
            failedWith(backupPath, Testing::RemoveBackupText));
        foundBackups_.clear();
        Add(Fault::Call::GetFinalPathNameByHandleA, "asking again where " + name + "'s file really is",
            failedWith(path, Testing::FinalPathText));
        Add(Fault::Call::GetFinalPathNameByHandleW, "asking again for the exact names of " + name + "'s final path",
            failedWith(path, Testing::ExactFinalPathText));
        Add(Fault::Call::GetFileInformationByHandle, "noting the size and time of " + name + " as put back",
            failedWith(path, Testing::IdentityText));
        Add(Fault::Call::GetFileInformationByHandleEx, "noting the change time of " + name + " as put back",
            failedWith(path, Testing::ChangeTimeText));
    }

    // What stands at a name of the program's own files is looked at before anything opens, renames
    // or removes it: opened for no access as itself, its kind, its attributes and its final path.
    // Its close is of no consequence.
    template <class LookUpHandle>
    void PlanLookAtName(const std::string& path, const std::string& what, LookUpHandle lookUp,
                        const std::optional<Outcome>& whileOpen) {
        const auto failedWith = [path](const char* notDone) {
            return [path, notDone](DWORD error, const auto&) {
                return Failed(Testing::WhatStandsAtText(path, notDone, error));
            };
        };
        Add(Fault::Call::CreateFileA, "looking at " + what, failedWith("Не открыто имя файла:"));
        Add(Fault::Call::GetFileType, "asking what kind of file " + what + " is", failedWith("Не получен вид файла:"));
        Add(Fault::Call::GetFileInformationByHandle, "asking for the attributes of " + what,
            failedWith("Не получены сведения о файле:"));
        Add(Fault::Call::GetFinalPathNameByHandleA, "asking where " + what + " really is",
            failedWith("Не получен конечный путь к файлу:"));
        Add(Fault::Call::CloseHandle, "closing the look at " + what, [this, lookUp, whileOpen](DWORD, const auto& opened) {
            Outcome outcome = whileOpen.value_or(Unfaulted());
            outcome.keptOpen = lookUp(opened);
            return outcome;
        });
    }

    // Where the system keeps a file that is still open from going (Windows), a backup removed while
    // the look at it stays open is only about to go, and still there: the new backup cannot be made
    // under its name.
    std::optional<Outcome> LookedAtBackupHeldOpen(std::size_t server) const {
        if (!heldFilesStay_ || found_ != Found::CutWrite) return std::nullopt;
        Outcome outcome = Failed(Testing::PrimeCreateText(BackupPath(server), "CREATE_NEW", ERROR_FILE_EXISTS));
        outcome.putBack = {servers_[server]};
        return outcome;
    }

    Outcome BackupHeldOpen(std::size_t server) const {
        const std::string backupPath = BackupPath(server);
        if (found_ == Found::UnfinishedBackup)
            return Failed(Testing::KeepBackupText(backupPath, ERROR_SHARING_VIOLATION));
        Outcome outcome = Failed(Testing::RemoveBackupText(backupPath, ERROR_SHARING_VIOLATION));
        outcome.putBack = {servers_[server]};
        return outcome;
    }

    // Made once the records are read, plain mode's keys had just before it, finished once they are
    // ordered; a failure up to the file's write leaves the file untouched and removes the backup
    // again.
    template <class OutOfMemory>
    void PlanBackup(std::size_t server, const std::set<std::string>& before, OutOfMemory outOfMemory) {
        const std::string& name = servers_[server];
        const std::string backupPath = BackupPath(server);
        const auto failedWith = [backupPath, before](std::string (*text)(const std::string&, DWORD)) {
            return [backupPath, before, text](DWORD error, const auto&) { return Failed(text(backupPath, error), before); };
        };
        // Trace mode orders a copy of the records before the backup is made, keeping them as read;
        // plain mode has its keys before the backup and sorts them beside its write.
        Add(Fault::Call::Allocate,
            trace_ ? "copying the records of " + name + " for the selection" : "making the keys for " + name,
            outOfMemory);
        // A backup opened without a recorded error has no handle for its first write.
        Add(Fault::Call::CreateFileA, "making the backup of " + name, [backupPath, before](DWORD error, const auto&) {
            if (error != 0) return Failed(Testing::PrimeCreateText(backupPath, "CREATE_NEW", error), before);
            Outcome outcome = Failed(Testing::MissingHandleText("PrimeWrite", backupPath), before);
            outcome.console = *outcome.errorText;
            return outcome;
        });
        Add(Fault::Call::WriteFile, "writing the records of " + name + " to its backup", failedWith(Testing::WriteText));
        Add(Fault::Call::WriteFile, "finishing the backup of " + name, failedWith(Testing::WriteText));
        Add(Fault::Call::FlushFileBuffers, "flushing the backup of " + name, failedWith(Testing::FlushText));
        Add(Fault::Call::CloseHandle, "closing the backup of " + name,
            [this, server, before](DWORD error, const auto& opened) {
                Outcome outcome = Failed(BackupClosingText(server, opened, error), before);
                outcome.console = *outcome.errorText;
                return outcome;
            });
        // The backup's name is on the disk only once its folder is flushed; a flush that the file
        // system does not keep (error 1, 50, 87) is none, every other failure stops the run there.
        const std::string folder = ParentFolder(backupPath);
        Add(Fault::Call::CreateFileA, "opening the folder of " + name + " to flush it",
            [folder, before](DWORD error, const auto&) { return Failed(Testing::FolderOpenText(folder, error), before); });
        Add(Fault::Call::FlushFileBuffers, "flushing the folder of " + name,
            [folder, before](DWORD error, const auto&) { return Failed(Testing::FolderFlushText(folder, error), before); });
        Add(Fault::Call::CloseHandle, "closing the folder of " + name, [this, server](DWORD, const auto& opened) {
            Outcome outcome = Finished(All());
            outcome.keptOpen = Opened(server, opened, BackupFolder);
            return outcome;
        });
    }

    const Testing::TempTree& tree_;
    const Layout& layout_;
    const bool trace_;
    const std::size_t originOpenings_;
    const Found found_;
    const bool heldFilesStay_;
    std::vector<std::string> servers_;
    std::set<std::string> foundBackups_;  // found beside a file and not yet removed or kept, as planned so far
    std::set<std::string> putBack_;       // put back from the backup found beside them, as planned so far
    std::vector<PlannedCall> calls_;
};

std::filesystem::path MadeFolder(const Testing::TempTree& tree, const std::string& relative) {
    tree.MakeFolder(relative);
    return tree.Native(relative);
}

// ---- The terminal and the checks ------------------------------------------------------------------

class FaultMatrix {
public:
    FaultMatrix(bool trace, const Layout& layout, Found found = Found::Nothing)
        : trace_(trace), layout_(layout), found_(found) {
        for (const Server& server : kServers) tree_.MakeFolder(layout.history + "\\" + server.name);
        tree_.MakeFolder(layout.history + "\\downloads");
        ResetFiles();
        tree_.MakeFile(layout.history + "\\notes.txt", "not a folder");
        InstallationWay way;
        if (layout.installation) {
            tree_.MakeFolder(kInstallation);
            tree_.MakeFile(kInstallation + "\\terminal.exe", "MZ");
            tree_.MakeFile(kDataFolder + "\\origin.txt", Testing::Utf16LeWithMark(tree_.Path(kInstallation) + "\r\n"));
            applicationData = tree_.Path(kRoaming);
            way.rootListing = SearchEntries(tree_.Path(kDataRoot) + "\\*");
            // The exe reads %APPDATA%; the Linux program looks in the prefix and never asks.
            applicationDataReads = 0;
            Run();
            ResetFiles();
            way.readsApplicationData = applicationDataReads > 0;
        }
        const std::vector<Entry> listing = SearchEntries(tree_.Path(layout.history) + "\\*");
        plan_.emplace(tree_, layout_, listing, trace, way, found, HeldFilesStay());
        if (found != Found::Nothing)
            for (const Entry& entry : listing)
                if (IsServerFolder(entry) && firstServer_.empty()) firstServer_ = entry.name;
    }

    const RunPlan& Plan() const { return *plan_; }

    void ResetFiles() const {
        for (const Server& server : kServers) {
            const std::string file = ServerFile(layout_, server.name);
            tree_.MakeFile(file, StartBytes(server));
            std::filesystem::remove(tree_.Native(BackupFile(layout_, server.name)));
            std::filesystem::remove(tree_.Native(IncompleteBackupPath(file)));
            if (server.name == firstServer_)
                tree_.MakeFile(BackupFile(layout_, server.name), FoundBackupBytes(server.bytes, found_));
        }
        tree_.MakeFile(DownloadsFile(layout_), kServers[0].bytes);
    }

    RunResult Run() const { return RunFromTheTerminal(trace_); }

    void ExpectOutcome(const Outcome& expected, const RunResult& run) const {
        EXPECT_EQ(run.status, expected.errorText ? Sys::ExitStatusAfterError() : 0);
        std::vector<Testing::Box> boxes;
        if (expected.unreached)
            boxes.push_back({"Не отсортированы файлы \"symbols.sel\" в этих каталогах серверов:\n\n" +
                                 *expected.unreached,
                             "Quovalinder", 0x52030});
        boxes.push_back(expected.errorText ? ErrorBox(*expected.errorText) : kClosingNotice);
        EXPECT_EQ(run.boxes, boxes);
        EXPECT_EQ(run.keyReads, trace_ ? 2 : 0);
        ExpectConsole(expected, run.output, trace_);
        for (const Server& server : kServers) {
            const bool rewritten = expected.rewritten.contains(server.name);
            const bool putBack = expected.putBack.contains(server.name);
            EXPECT_EQ(tree_.ReadFile(ServerFile(layout_, server.name)),
                      rewritten ? Testing::SortedFileBytes(server.bytes) : putBack ? server.bytes : StartBytes(server))
                << server.name
                << (rewritten ? " is not completely rewritten" : putBack ? " is not put back" : " is not untouched");
            EXPECT_EQ(std::filesystem::exists(tree_.Native(BackupFile(layout_, server.name))),
                      expected.backedUp.contains(server.name))
                << server.name << "'s sorting backup";
            EXPECT_EQ(std::filesystem::exists(tree_.Native(IncompleteBackupPath(ServerFile(layout_, server.name)))),
                      expected.kept.contains(server.name))
                << server.name << "'s kept backup";
        }
        EXPECT_EQ(tree_.ReadFile(DownloadsFile(layout_)), kServers[0].bytes);
        ExpectNothingLeftOpen(expected);
    }

private:
    // Windows keeps a file that is open without FILE_SHARE_DELETE from being removed; the Linux
    // layer, like Linux itself, removes it.
    bool HeldFilesStay() const {
        tree_.MakeFile("held", "held open");
        const std::string path = tree_.Path("held");
        const HANDLE held = Sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool stays = !Sys::DeleteFileA(path.c_str());
        Sys::CloseHandle(held);
        if (stays) Sys::DeleteFileA(path.c_str());
        return stays;
    }

    // The file as the run finds it: as cut by an earlier run's write, or as the terminal wrote it.
    std::string StartBytes(const Server& server) const {
        return server.name == firstServer_ && found_ == Found::CutWrite ? CutWriteBytes(server.bytes) : server.bytes;
    }

    static void ExpectConsole(const Outcome& expected, const std::string& output, bool trace) {
        const std::string console = expected.console.empty() ? "" : expected.console + "\n";
        if (!trace) {
            EXPECT_EQ(output, console);
        } else if (expected.consoleMidRun) {
            EXPECT_NE(output.find("\n" + console), std::string::npos) << output;
        } else if (expected.consoleAfterEnd) {
            EXPECT_TRUE(output.ends_with("\n" + kEndBanner + "\n" + console)) << output;
        } else {
            EXPECT_TRUE(output.ends_with("\n" + console + kEndBanner + "\n")) << output;
        }
    }

    void ExpectNothingLeftOpen(const Outcome& expected) const {
        EXPECT_EQ(Sys::OpenSearches(), searchesBefore_) << "a folder search was left open";
        if (expected.keptOpen) {
            // The close that failed was a pretended one: the handle is really still open.
            ASSERT_EQ(Sys::OpenFiles(), filesBefore_ + 1);
            Sys::CloseHandle(expected.keptOpen);
        }
        EXPECT_EQ(Sys::OpenFiles(), filesBefore_) << "a file was left open";
    }

    const bool trace_;
    const Testing::ProcessList processes_{kProcesses};
    const Layout& layout_;
    const Found found_;
    std::string firstServer_;  // the one beside whose file a backup is found
    Testing::TempTree tree_;
    // The runs and the paths their texts show start in the start folder: in the layout laid out
    // as a Wine prefix, paths have the drive C: the prefix gives them.
    const Testing::CurrentFolderGuard inStart_{MadeFolder(tree_, layout_.start)};
    std::optional<RunPlan> plan_;
    const std::uint32_t filesBefore_ = Sys::OpenFiles();
    const std::uint32_t searchesBefore_ = Sys::OpenSearches();
};

// ---- The countdowns -------------------------------------------------------------------------------

struct Countdown {
    bool trace;
    DWORD error;
    const Layout* layout = &kTerminalLayout;
    Found found = Found::Nothing;
};

void PrintFound(Found found, std::ostream* out) {
    if (found == Found::CutWrite) *out << ", a cut write and its backup";
    if (found == Found::UnfinishedBackup) *out << ", an unfinished backup";
}

void PrintTo(const Countdown& countdown, std::ostream* out) {
    *out << (countdown.trace ? "trace" : "plain") << " run from the " << countdown.layout->name << ", error "
         << countdown.error;
    PrintFound(countdown.found, out);
}

class EveryCallFails : public testing::TestWithParam<Countdown> {};

TEST_P(EveryCallFails, InTurnWithItsExactOutcome) {
    const FaultMatrix matrix(GetParam().trace, *GetParam().layout, GetParam().found);
    const std::vector<PlannedCall>& calls = matrix.Plan().Calls();
    for (std::uint64_t nth = 1;; ++nth) {
        matrix.ResetFiles();
        Fault::Arm({.call = Fault::Call::Any, .nth = nth, .error = GetParam().error});
        const RunResult run = matrix.Run();
        Fault::Disarm();
        if (!Fault::Fired()) {
            EXPECT_EQ(nth, calls.size() + 1) << "the run made other calls than planned";
            matrix.ExpectOutcome(matrix.Plan().Unfaulted(), run);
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
                                         Countdown{false, 0}, Countdown{true, 0},
                                         Countdown{false, ERROR_ACCESS_DENIED, &kInstallationLayout},
                                         Countdown{true, ERROR_ACCESS_DENIED, &kInstallationLayout},
                                         Countdown{false, 0, &kInstallationLayout},
                                         Countdown{true, 0, &kInstallationLayout},
                                         Countdown{false, ERROR_ACCESS_DENIED, &kTerminalLayout, Found::CutWrite},
                                         Countdown{true, ERROR_ACCESS_DENIED, &kTerminalLayout, Found::CutWrite},
                                         Countdown{false, 0, &kTerminalLayout, Found::CutWrite},
                                         Countdown{true, 0, &kTerminalLayout, Found::CutWrite},
                                         Countdown{false, ERROR_ACCESS_DENIED, &kTerminalLayout, Found::UnfinishedBackup},
                                         Countdown{true, ERROR_ACCESS_DENIED, &kTerminalLayout, Found::UnfinishedBackup},
                                         Countdown{false, 0, &kTerminalLayout, Found::UnfinishedBackup},
                                         Countdown{true, 0, &kTerminalLayout, Found::UnfinishedBackup}));

struct ShortCountdown {
    bool trace;
    Fault::Call call;
    const Layout* layout = &kTerminalLayout;
    Found found = Found::Nothing;
};

void PrintTo(const ShortCountdown& countdown, std::ostream* out) {
    *out << (countdown.trace ? "trace" : "plain") << " run from the " << countdown.layout->name << ", short "
         << (countdown.call == Fault::Call::ReadFile ? "reads" : "writes");
    PrintFound(countdown.found, out);
}

class EveryTransferComesUpShort : public testing::TestWithParam<ShortCountdown> {};

// A short transfer is no system error: its text ends with the system's text for code 0.
TEST_P(EveryTransferComesUpShort, InTurnWithItsExactOutcome) {
    const FaultMatrix matrix(GetParam().trace, *GetParam().layout, GetParam().found);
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
                                         ShortCountdown{true, Fault::Call::WriteFile},
                                         ShortCountdown{false, Fault::Call::ReadFile, &kInstallationLayout},
                                         ShortCountdown{true, Fault::Call::ReadFile, &kInstallationLayout},
                                         ShortCountdown{false, Fault::Call::ReadFile, &kTerminalLayout, Found::CutWrite},
                                         ShortCountdown{true, Fault::Call::ReadFile, &kTerminalLayout, Found::CutWrite},
                                         ShortCountdown{false, Fault::Call::ReadFile, &kTerminalLayout,
                                                        Found::UnfinishedBackup}));

}  // namespace
