// Which terminal installation a server folder belongs to, so that nothing of a terminal is written
// while that terminal runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "trace.h"

// The installation folder (the one holding terminal.exe) of the terminal whose history holds the
// server folder, as an absolute program path: the folder that the origin.txt of the folder above
// history names when that is a data folder, else that folder itself (an installation that keeps
// its history beside terminal.exe). Nothing when the server folder is not in a history folder.
std::optional<std::string> InstallationFolderOf(const std::string& serverFolder);

// Checks each terminal once, before the first of its server folders is sorted.
class RunningTerminalChecks {
public:
    // Refuses the server folder, by RefuseRunningTerminal, when its terminal is running.
    void BeforeSorting(const std::string& serverFolder, TraceSink& trace);

private:
    std::string lastTerminalFolder_;            // the folder above history of the server folder before
    std::vector<std::string> checkedInstallations_;
};
