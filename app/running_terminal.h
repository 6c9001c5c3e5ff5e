// A terminal that is running writes its own Market Watch list over the sorted one when it closes,
// so nothing of a terminal is written while it runs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "place.h"
#include "trace.h"

// Whether a process whose program is terminal.exe of the installation folder runs, by whatever
// path it was started. When the system cannot list its processes, none is known to run.
bool TerminalRuns(const std::string& installationFolder);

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
    std::string lastTerminalFolder_;  // the terminal folder of the server folder before
    std::optional<CheckedTerminal> lastTerminal_;
    std::vector<std::pair<Place, CheckedTerminal>> checked_;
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

// Every terminal of the run checked for running before any list is written: each once, in the
// order of its first server folder, each running one traced as it is found.
TerminalsOfRun CheckTerminalsOfRun(const std::vector<std::string>& serverFolders, TraceSink& trace);

// The text of the box that names the running terminals (one at least): for one the text that a
// running terminal has always been refused with, for several each folder on a line of its own.
std::string RunningTerminalsText(const std::vector<RunningInstallation>& running);
