/*
 * Runs every candidate once a round and gathers its seconds and largest peak under the candidate's
 * own index, so callers can pick results by position.
 */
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

// repeats must not be negative, since the cast would make it a huge count.
std::vector<Timings> MeasureInRounds(const std::vector<Candidate>& candidates, int repeats) {
    std::vector<Timings> timings(candidates.size());
    for (std::size_t round = 0; round < static_cast<std::size_t>(repeats); ++round) {
        for (std::size_t turn = 0; turn < candidates.size(); ++turn) {
            // Three candidates run as 0 1 2, then 1 2 0, then 2 0 1.
            const std::size_t i = (round + turn) % candidates.size();
            const Measured run = PrepareAndRun(candidates[i]);
            timings[i].seconds.push_back(run.seconds);
            timings[i].peakKiB = std::max(timings[i].peakKiB, run.peakKiB);
        }
    }
    return timings;
}

}  // namespace Bench
