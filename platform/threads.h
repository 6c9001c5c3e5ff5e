// Fork-join over a few threads, for the few steps whose memory traffic or waits one thread cannot
// keep up with: the ordering of a long list, the digest of its records, the first touch of a large
// block and the process names of a snapshot. Work is split by block partitioning: contiguous
// chunks of nearly equal size, one a thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

namespace Threads {

// How many threads the machine runs at once, from one to most. Asked once: the C++ library asks
// the system every time (glibc reads /sys/devices/system/cpu/online, some 20 us here).
inline std::size_t Available(std::size_t most) {
    static const std::size_t processors = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(processors, 1, most);
}

// The items from first up to, not including, last.
struct Range {
    std::size_t first;
    std::size_t last;
};

// Block partitioning: count items split into the given number of contiguous chunks, whose sizes
// differ by one at most; the items of the chunk numbered index (from 0).
inline Range ChunkOf(std::size_t index, std::size_t chunks, std::size_t count) {
    return {count * index / chunks, count * (index + 1) / chunks};
}

// What a fork-join or a Beside hands the pool of threads (threads.cpp): items 0 to count - 1 of
// the work, from next on to be taken by the pool's threads or the caller. The work is called
// through a plain pointer to it, so that handing it over takes no memory: a large block's pages
// are touched on the pool from inside the allocator, which must not fail for want of memory.
struct PoolJob {
    void (*call)(void* work, std::size_t item);
    void* work;
    std::size_t count;
    std::size_t next;
    std::size_t unfinished;
};

// ForkJoin's work, once its type is out of the way.
void ForkJoinOnPool(std::size_t threads, void (*call)(void* work, std::size_t item), void* work);

// Fork-join: runs work(0) to work(threads - 1) and returns when all have ended: work(0) on the
// calling thread, each other on the next free thread of a pool that the program keeps from the
// first fork-join that needs it, since starting threads for every step cost a run of 100 000
// records 40 threads. The calling thread does whatever no pool thread has taken by the time its
// own is done, so that a system short of threads or memory only waits longer and a fork-join
// within another one's work never waits for itself. work must not throw.
template <class Work>
void ForkJoin(std::size_t threads, Work work) {
    ForkJoinOnPool(threads, [](void* of, std::size_t item) { (*static_cast<Work*>(of))(item); }, &work);
}

// The system clears a page when it is first touched, in the thread that touches it, and clearing
// fresh pages can cost more than filling them: 128 MiB took 100 to 200 ms on one thread on the
// benchmark's virtual machine, as long as reading a whole file into them. So a large block's pages
// are touched on several threads as soon as it is had, one for every 16 MiB, at most eight.
inline void TouchEveryPage(unsigned char* start, std::size_t length, std::size_t pageSize) {
    constexpr std::size_t kTouchedByOneThread = std::size_t{16} << 20;
    constexpr std::size_t kMostTouchingThreads = 8;
    const std::size_t pages = (length + pageSize - 1) / pageSize;
    const std::size_t threads = std::min(length / kTouchedByOneThread + 1, Available(kMostTouchingThreads));
    ForkJoin(threads, [=](std::size_t chunk) {
        const Range touched = ChunkOf(chunk, threads, pages);
        for (std::size_t page = touched.first; page < touched.last; ++page) start[page * pageSize] = 0;
    });
}

// Work on a thread of the pool while the calling thread does something else. Join waits for it
// and throws what it threw; when no thread of the pool has taken it by then, the work is done
// there, on the calling thread. Left without Join (the caller's own failure on its way out), it
// still waits.
class Beside {
public:
    explicit Beside(std::function<void()> work);
    ~Beside();
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

    void Join();

private:
    void Run() noexcept;

    std::function<void()> work_;
    std::exception_ptr failure_;
    PoolJob job_;
    bool joined_ = false;
};

}  // namespace Threads
