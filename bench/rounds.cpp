#include "rounds.h"

#include <algorithm>
#include <stdexcept>

namespace Bench {

double Timings::Median() const {
    if (seconds.empty()) throw std::logic_error("no runs measured");
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

Measured PrepareAndRun(const Candidate& candidate) {
    if (candidate.prepare) candidate.prepare();
    return RunMeasured(candidate.command, candidate.streams);
}

std::vector<Timings> MeasureInRounds(const std::vector<Candidate>& candidates, int repeats) {
    std::vector<Timings> timings(candidates.size());
    for (int round = 0; round < repeats; ++round) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const Measured run = PrepareAndRun(candidates[i]);
            timings[i].seconds.push_back(run.seconds);
            timings[i].peakKiB = std::max(timings[i].peakKiB, run.peakKiB);
        }
    }
    return timings;
}

}  // namespace Bench
