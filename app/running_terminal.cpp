#include "running_terminal.h"

// Placeholder until the process listing is in the seam.
void RefuseRunningTerminal(const std::string&, bool) {}
