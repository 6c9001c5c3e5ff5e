// A terminal that is running writes its own Market Watch list over the sorted one when it closes,
// so nothing of a terminal is written while it runs.
#pragma once

#include <string>
#include <vector>

#include "trace.h"

// Throws the error box's text (a string) when a process whose executable is terminal.exe of the
// given installation folder is running; the refusal is traced first. When the system
// cannot list its processes, the run goes on as before.
void RefuseRunningTerminal(const std::string& installationFolder, TraceSink& trace);

// Checks each terminal once, before the first of its server folders is sorted.
class RunningTerminalChecks {
public:
    // Refuses the server folder, by RefuseRunningTerminal, when its terminal is running.
    void BeforeSorting(const std::string& serverFolder, TraceSink& trace);

private:
    std::string lastTerminalFolder_;  // the terminal folder of the server folder before
    std::vector<std::string> checkedInstallations_;
};
