// The fork-join of the steps that run on several threads: every item once, on the pool's threads
// and the caller's, however many fork-joins run at once or one inside another.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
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

}  // namespace
