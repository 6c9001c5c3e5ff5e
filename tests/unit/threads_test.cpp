// The fork-join of the steps that run on several threads: every item once, on the pool's threads
// and the caller's, however many fork-joins run at once or one inside another; and the work done
// beside the caller's, once, its failure thrown where it is joined.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// How often each item ran, and on which threads.
class Items {
public:
    explicit Items(std::size_t count) : runs_(count) {}

    void Ran(std::size_t item) {
        ++runs_[item];
        const std::lock_guard<std::mutex> guard(lock_);
        threads_.insert(std::this_thread::get_id());
    }
    bool EachOnce() const {
        for (const std::atomic<int>& runs : runs_)
            if (runs != 1) return false;
        return true;
    }
    std::size_t Threads() const { return threads_.size(); }

private:
    std::vector<std::atomic<int>> runs_;
    std::mutex lock_;
    std::set<std::thread::id> threads_;
};

TEST(ForkJoin, RunsEveryItemOnceItsFirstOnTheCaller) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{64}}) {
        SCOPED_TRACE(count);
        Items items(count);
        std::thread::id first;
        Threads::ForkJoin(count, [&](std::size_t item) {
            if (item == 0) first = std::this_thread::get_id();
            items.Ran(item);
        });
        EXPECT_TRUE(items.EachOnce());
        if (count > 0) {
            EXPECT_EQ(first, std::this_thread::get_id());
        }
        EXPECT_LE(items.Threads(), 8u);
    }
}

// Plain mode sorts a list's keys on several threads beside the backup's write while the caller
// may start another fork-join, and a step may fork within an item of its own.
TEST(ForkJoin, ManyAtOnceAndOneWithinAnotherAllEnd) {
    constexpr std::size_t kOuter = 8;
    constexpr std::size_t kInner = 8;
    std::vector<std::atomic<int>> runs(2 * kOuter * kInner);
    const auto forkTwice = [&](std::size_t caller) {
        Threads::ForkJoin(kOuter, [&, caller](std::size_t item) {
            Threads::ForkJoin(kInner, [&, caller, item](std::size_t innerItem) {
                ++runs[(caller * kOuter + item) * kInner + innerItem];
            });
        });
    };
    std::thread other([&] { forkTwice(1); });
    forkTwice(0);
    other.join();
    for (std::size_t index = 0; index < runs.size(); ++index) EXPECT_EQ(runs[index], 1) << index;
}

// Plain mode's keys are sorted beside the backup's write, forking within that work while the
// caller hashes the records on the pool too.
TEST(Beside, RunsItsWorkOnceAndThrowsWhatItThrew) {
    std::atomic<int> runs = 0;
    std::vector<std::atomic<int>> items(16);
    {
        Threads::Beside beside([&] {
            ++runs;
            Threads::ForkJoin(8, [&](std::size_t item) { ++items[item]; });
        });
        Threads::ForkJoin(8, [&](std::size_t item) { ++items[8 + item]; });
        beside.Join();
    }
    { const Threads::Beside leftUnjoined([&] { ++runs; }); }
    EXPECT_EQ(runs, 2);
    for (std::size_t item = 0; item < items.size(); ++item) EXPECT_EQ(items[item], 1) << item;
    Threads::Beside failing([] { throw std::runtime_error("no memory for the keys"); });
    EXPECT_THROW(failing.Join(), std::runtime_error);
}

}  // namespace
