#include "installation_folder.h"

#include <algorithm>

#include "origin_file.h"
#include "program_paths.h"
#include "running_terminal.h"
#include "utils/paths.h"
#include "utils/string_s.h"

namespace {

// "." and ".." taken out of an absolute path, and its slashes made backslashes, as the system
// takes them when it opens it; ".." never climbs above the drive or the network share's server.
std::string Normalised(const std::string& path) {
    const bool network = path.starts_with("\\\\");
    std::vector<std::string> names;
    for (std::size_t begin = network ? 2 : 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find_first_of("\\/", begin), path.size());
        std::string name = path.substr(begin, end - begin);
        if (name == "..") {
            if (names.size() > 1) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        begin = end + 1;
    }
    std::string normalised = network ? "\\\\" : "";
    for (std::size_t index = 0; index < names.size(); ++index) normalised += (index ? "\\" : "") + names[index];
    return normalised;
}

// A folder given relative to the current folder (a typed folder word) as the absolute path that a
// running program's executable is compared with.
std::string Absolute(const std::string& folder) {
    if (IsAbsolutePath(folder)) return Normalised(folder);
    const std::string current = Utils::GetCurrentFolder();
    if (folder.starts_with("\\")) return Normalised(current.substr(0, 2) + folder);
    return Normalised(current + folder);
}

std::string ParentFolder(const std::string& folder) {
    return Utils::StripTrailingBackslash(Utils::GetFolderPart(Utils::StripTrailingBackslash(folder)));
}

// The terminal's folder above the server folder's history; empty when there is none.
std::string TerminalFolderOf(const std::string& serverFolder) {
    const std::string history = ParentFolder(serverFolder);
    if (Utils::StringS::UpperA(Utils::GetLastComponent(history)) != "HISTORY") return {};
    return ParentFolder(history);
}

// What the origin.txt of a data folder names, else the folder itself.
std::string InstallationOfTerminal(const std::string& terminalFolder) {
    const std::optional<std::string> named = InstallationNamedBy(terminalFolder);
    return named ? Absolute(*named) : terminalFolder;
}

}  // namespace

std::optional<std::string> InstallationFolderOf(const std::string& serverFolder) {
    const std::string terminal = TerminalFolderOf(Absolute(serverFolder));
    if (terminal.empty()) return std::nullopt;
    return InstallationOfTerminal(terminal);
}

void RunningTerminalChecks::BeforeSorting(const std::string& serverFolder, TraceSink& trace) {
    const std::string terminal = TerminalFolderOf(Absolute(serverFolder));
    if (terminal.empty() || terminal == lastTerminalFolder_) return;
    lastTerminalFolder_ = terminal;
    const std::string installation = InstallationOfTerminal(terminal);
    const auto checked = [&](const std::string& folder) { return SamePath(folder, installation); };
    if (std::any_of(checkedInstallations_.begin(), checkedInstallations_.end(), checked)) return;
    checkedInstallations_.push_back(installation);
    RefuseRunningTerminal(installation, trace);
}
