// Work shared out over several threads, for the few steps whose memory traffic one thread cannot
// keep up: the ordering of a long list and the first touch of a large block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace Threads {

// How many threads the machine runs at once, from one to most.
inline std::size_t Available(std::size_t most) {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most);
}

// Share number share of shares equal shares of count items: the items from first up to last.
struct Stretch {
    std::size_t first;
    std::size_t last;
};

inline Stretch StretchOf(std::size_t share, std::size_t shares, std::size_t count) {
    return {count * share / shares, count * (share + 1) / shares};
}

// Runs work(0) to work(shares - 1), each on a thread of its own; the shares a thread could not
// be started for are done on the calling one, so that a system short of threads only waits longer.
template <class Work>
void ShareOut(std::size_t shares, Work work) {
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        helpers.reserve(shares - 1);
        for (; started < shares; ++started) helpers.emplace_back(work, started);
    } catch (const std::exception&) {
        // Fewer threads: the rest of the shares are done below.
    }
    work(0);
    for (std::size_t share = started; share < shares; ++share) work(share);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace Threads
