#include "running_terminal.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "field_text.h"
#include "place.h"
#include "platform/sys.h"
#include "program_paths.h"
#include "system_handle.h"
#include "terminal_folders.h"
#include "utils/paths.h"

namespace {

// Room for the image path of any terminal.exe of a valid installation folder (260 bytes at
// most); a longer image path is another program's, and its query fails.
constexpr DWORD kImagePathRoom = 2 * MAX_PATH;

constexpr char kRunningLine[] = "Терминал МТ4 запущен из каталога:";

// The path of the program a process runs; empty when the system keeps it from us (a service of
// another user) or the process has ended meanwhile.
std::string ImagePath(DWORD processId) {
    const SystemHandle process(Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Opened()) return {};
    std::string path(kImagePathRoom, '\0');
    DWORD size = kImagePathRoom;
    if (!Sys::QueryFullProcessImageNameA(process.Get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

}  // namespace

ProcessSnapshot::ProcessSnapshot() : snapshot_(Sys::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}

// Only processes named terminal.exe are opened, so that the check asks nothing of the others.
// Their program is the installation's in whatever form its path comes (a terminal started as
// C:\... under Wine, the sorter as Z:\...\drive_c\...).
bool ProcessSnapshot::TerminalRuns(const std::string& installationFolder) const {
    if (!snapshot_.Opened()) return false;
    const Place program(Utils::AddTrailingBackslash(installationFolder) + kTerminalProgram);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL listed = Sys::Process32First(snapshot_.Get(), &entry); listed;
         listed = Sys::Process32Next(snapshot_.Get(), &entry)) {
        if (!SamePath(std::string(FieldText(entry.szExeFile)), kTerminalProgram)) continue;
        const std::string image = ImagePath(entry.th32ProcessID);
        if (!image.empty() && Place(image).IsSameAs(program)) return true;
    }
    return false;
}

namespace {

// A terminal of the run as its check found it.
struct CheckedTerminal {
    std::string installationFolder;  // as the first of its server folders led to it
    bool running;
};

// Each terminal of the run checked once, when the first of its server folders is met.
class RunningTerminalChecks {
public:
    // The terminal a server folder belongs to: its installation folder, one for every path of it,
    // and whether its terminal runs, which is traced when found. Nothing for a server folder in no
    // terminal's history.
    std::optional<CheckedTerminal> Of(const std::string& serverFolder, TraceSink& trace);

private:
    // Listed when the first terminal is looked for, and looked through for every other.
    std::optional<ProcessSnapshot> processes_;
    std::string lastTerminalFolder_;  // the terminal folder of the server folder before
    std::optional<CheckedTerminal> lastTerminal_;
    std::vector<std::pair<Place, CheckedTerminal>> checked_;
};

std::optional<CheckedTerminal> RunningTerminalChecks::Of(const std::string& serverFolder, TraceSink& trace) {
    const std::optional<std::string> terminal = TerminalFolderOf(serverFolder);
    if (!terminal) return std::nullopt;
    if (*terminal == lastTerminalFolder_) return lastTerminal_;
    lastTerminalFolder_ = *terminal;
    Place installation(InstallationFolderOf(*terminal));
    const auto met = std::find_if(checked_.begin(), checked_.end(),
                                  [&](const auto& checked) { return checked.first.IsSameAs(installation); });
    if (met != checked_.end()) return lastTerminal_ = met->second;
    if (!processes_) processes_.emplace();
    const bool running = processes_->TerminalRuns(installation.Path());
    if (running) trace.FolderLines(kRunningLine, installation.Path());
    CheckedTerminal checked{installation.Path(), running};
    checked_.emplace_back(std::move(installation), checked);
    return lastTerminal_ = checked;
}

}  // namespace

TerminalsOfRun CheckTerminalsOfRun(const std::vector<std::string>& serverFolders, TraceSink& trace) {
    RunningTerminalChecks checks;
    TerminalsOfRun terminals;
    for (const std::string& serverFolder : serverFolders) {
        const std::optional<CheckedTerminal> terminal = checks.Of(serverFolder, trace);
        if (!terminal || !terminal->running) {
            terminals.closed.push_back(serverFolder);
            continue;
        }
        auto running = std::find_if(terminals.running.begin(), terminals.running.end(), [&](const auto& installation) {
            return installation.installationFolder == terminal->installationFolder;
        });
        if (running == terminals.running.end())
            running = terminals.running.insert(running, RunningInstallation{terminal->installationFolder, {}});
        running->serverFolders.push_back(serverFolder);
    }
    return terminals;
}

std::string RunningTerminalsText(const std::vector<RunningInstallation>& running) {
    const bool one = running.size() == 1;
    std::string text = std::string("\n") + (one ? kRunningLine : "Терминалы МТ4 запущены из каталогов:");
    for (const RunningInstallation& installation : running) text += "\n" + installation.installationFolder;
    return text + (one ? "\nФайлы \"symbols.sel\" этого терминала не отсортированы."
                         "\nЗакройте терминал и запустите приложение снова."
                       : "\nФайлы \"symbols.sel\" этих терминалов не отсортированы."
                         "\nЗакройте терминалы и запустите приложение снова.");
}
