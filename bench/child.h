// One whole process, timed from before its start to after its end, with its peak memory.
#pragma once

#include <string>
#include <vector>

namespace Bench {

struct Streams {
    std::string input = "/dev/null";
    std::string output = "/dev/null";
    std::string errors = "/dev/null";
};

struct Measured {
    double seconds = 0;
    long peakKiB = 0;  // the child's largest resident set, as wait4 reports it
};

// Runs command (its first word looked up on PATH) with the given streams and waits for it.
// Throws std::runtime_error when it cannot be started or does not end with status 0.
Measured RunMeasured(const std::vector<std::string>& command, const Streams& streams);

}  // namespace Bench
