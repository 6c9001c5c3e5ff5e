// The run's trace sink of either mode, for tests that run one step of the program in trace mode,
// in plain mode, or in both.
#pragma once

#include "app/trace.h"

namespace Testing {

// The console's sink when shown, the silent one otherwise; one of each for the whole test binary.
TraceSink& TraceFor(bool shown);

}  // namespace Testing
