// Whole-process runs of several programs, repeated in rounds so that a slow spell of the machine
// falls on all of them alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "child.h"

namespace Bench {

struct Candidate {
    std::string label;
    std::vector<std::string> command;
    Streams streams;
    std::function<void()> prepare;  // untimed, before every run: restores what the last run changed
};

struct Timings {
    std::vector<double> seconds;
    long peakKiB = 0;  // the largest of all runs

    double Median() const;
};

// repeats rounds; each round prepares and runs every candidate once. Each round starts with the
// next candidate, so that none always runs right after the same other one (a Python run leaves
// the caches cold for whatever follows).
std::vector<Timings> MeasureInRounds(const std::vector<Candidate>& candidates, int repeats);

// Prepares and runs the candidate once; also the untimed run that warms the caches and shows
// what the candidate leaves behind.
Measured PrepareAndRun(const Candidate& candidate);

}  // namespace Bench
