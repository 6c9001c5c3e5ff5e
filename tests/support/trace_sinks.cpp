/*
 * Hands tests one of two shared sinks, console or silent.
 */
#include "trace_sinks.h"

namespace Testing {

TraceSink& TraceFor(bool shown) {
    static ConsoleTrace console;
    static SilentTrace silent;
    if (shown) return console;
    return silent;
}

}  // namespace Testing
