// A terminal that is running writes its own Market Watch list over the sorted one when it closes,
// so nothing of a terminal is written while it runs.
#pragma once

#include <string>

#include "trace.h"

// Throws the error box's text (a string) when a process whose executable is terminal.exe of the
// given installation folder is running; the refusal is traced first. When the system
// cannot list its processes, the run goes on as before.
void RefuseRunningTerminal(const std::string& installationFolder, TraceSink& trace);
