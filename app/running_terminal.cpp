#include "running_terminal.h"

#include <algorithm>
#include <optional>

#include "field_text.h"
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

// Only processes named terminal.exe are opened, so that the check asks nothing of the others.
// When the system cannot list its processes, no terminal is known to run.
bool ProgramRuns(const std::string& programPath) {
    const SystemHandle snapshot(Sys::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Opened()) return false;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL listed = Sys::Process32First(snapshot.Get(), &entry); listed;
         listed = Sys::Process32Next(snapshot.Get(), &entry)) {
        if (SamePath(std::string(FieldText(entry.szExeFile)), kTerminalProgram) && SamePath(ImagePath(entry.th32ProcessID), programPath))
            return true;
    }
    return false;
}

std::string RefusalText(const std::string& installationFolder) {
    return std::string("\n") + kRunningLine + "\n" + installationFolder +
           "\nФайлы \"symbols.sel\" этого терминала не отсортированы." +
           "\nЗакройте терминал и запустите приложение снова.";
}

}  // namespace

void RefuseRunningTerminal(const std::string& installationFolder, TraceSink& trace) {
    if (!ProgramRuns(Utils::AddTrailingBackslash(installationFolder) + kTerminalProgram)) return;
    trace.FolderLines(kRunningLine, installationFolder);
    throw RefusalText(installationFolder);
}

void RunningTerminalChecks::BeforeSorting(const std::string& serverFolder, TraceSink& trace) {
    const std::optional<std::string> terminal = TerminalFolderOf(serverFolder);
    if (!terminal || *terminal == lastTerminalFolder_) return;
    lastTerminalFolder_ = *terminal;
    const std::string installation = InstallationFolderOf(*terminal);
    const auto checked = [&](const std::string& folder) { return SamePath(folder, installation); };
    if (std::any_of(checkedInstallations_.begin(), checkedInstallations_.end(), checked)) return;
    checkedInstallations_.push_back(installation);
    RefuseRunningTerminal(installation, trace);
}
