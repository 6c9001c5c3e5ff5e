// A terminal that is running writes its own Market Watch list over the sorted one when it closes,
// so nothing of a terminal is written while it runs.
#pragma once

#include <string>
#include <vector>

#include "system_handle.h"
#include "trace.h"

// The processes that run at one moment, listed once for every terminal looked for. When the system
// cannot list its processes, none is known to run.
class ProcessSnapshot {
public:
    ProcessSnapshot();

    // Whether a process whose program is terminal.exe of the installation folder runs, by
    // whatever path it was started.
    bool TerminalRuns(const std::string& installationFolder) const;

private:
    SystemHandle snapshot_;
};

// A running terminal of the run and its server folders, none of which is sorted while it runs.
struct RunningInstallation {
    std::string installationFolder;  // as the box names it
    std::vector<std::string> serverFolders;
};

// The run's server folders, sorted out by their terminals.
struct TerminalsOfRun {
    // To sort, in the run's order: those of the closed terminals and those in no terminal's history.
    std::vector<std::string> closed;
    // In the order of their first server folders.
    std::vector<RunningInstallation> running;

    // Nothing is left to sort while terminals run: the run shows the error box and writes nothing.
    bool AllRunning() const { return closed.empty() && !running.empty(); }
};

// Every terminal of the run checked for running before any list is written, in one list of the
// processes taken as the first is checked: each once, in the order of its first server folder, each
// running one traced as it is found.
TerminalsOfRun CheckTerminalsOfRun(const std::vector<std::string>& serverFolders, TraceSink& trace);

// The text of the box that names the running terminals (one at least): for one the text that a
// running terminal has always been refused with, for several each folder on a line of its own.
std::string RunningTerminalsText(const std::vector<RunningInstallation>& running);
