#include "process_start.h"

#include <signal.h>

namespace Linux {

// Priority 101, the first that programs may use: before any static object, which may write.
[[gnu::constructor(101)]] void StartProcess() { IgnoreBrokenPipes(); }

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace Linux
