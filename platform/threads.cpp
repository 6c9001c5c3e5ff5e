// The pool of threads behind ForkJoin (threads.h). Each fork-join is a job on its caller's stack
// whose items the pool's threads and the caller take one at a time under the pool's lock; a job
// leaves the queue when its last item is taken, so that no pool thread looks at it once its
// caller may have returned.
#include "threads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

#include "native.h"

namespace Threads {
namespace {

// No fork-join of the program asks for more.
constexpr std::size_t kMostPoolThreads = 7;

struct Job {
    const std::function<void(std::size_t)>& work;
    std::size_t count;
    std::size_t next = 1;  // the next item not taken; item 0 is the caller's
    std::size_t unfinished = count - 1;
};

class Pool {
public:
    void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
        Job job{work, count};
        {
            const std::lock_guard<std::mutex> guard(lock_);
            StartThreads(count - 1);
            jobs_.push_back(&job);
        }
        wake_.notify_all();
        work(0);
        std::unique_lock<std::mutex> guard(lock_);
        while (job.next < job.count) {
            const std::size_t item = Take(job);
            guard.unlock();
            work(item);
            guard.lock();
            Ended(job);
        }
        ended_.wait(guard, [&] { return job.unfinished == 0; });
    }

private:
    // Under the lock, of a job with an item left.
    std::size_t Take(Job& job) {
        const std::size_t item = job.next++;
        if (job.next == job.count) jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
        return item;
    }

    // Under the lock.
    void Ended(Job& job) {
        if (--job.unfinished == 0) ended_.notify_all();
    }

    [[noreturn]] void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return !jobs_.empty(); });
            Job& job = *jobs_.front();
            const std::size_t item = Take(job);
            guard.unlock();
            job.work(item);
            guard.lock();
            Ended(job);
        }
    }

    // Under the lock. The threads start with every signal that can be held held, and keep them
    // so: a signal meant to end the program goes to its own threads, which let it act only where
    // no write of the user's files is under way (Sys::SignalsHeld).
    void StartThreads(std::size_t wanted) {
        wanted = std::min(wanted, kMostPoolThreads);
        if (started_ >= wanted) return;
        const Native::EndingSignalsHeld held;
        try {
            for (; started_ < wanted; ++started_) std::thread([this] { Serve(); }).detach();
        } catch (const std::system_error&) {
            // Fewer threads: the callers do the rest.
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;   // a job is queued
    std::condition_variable ended_;  // a job's last item has ended
    std::deque<Job*> jobs_;
    std::size_t started_ = 0;
};

// Never destroyed: its threads wait in it until the program ends.
Pool& SharedPool() {
    static Pool* const pool = new Pool;
    return *pool;
}

}  // namespace

void ForkJoin(std::size_t threads, const std::function<void(std::size_t)>& work) {
    if (threads <= 1) {
        if (threads == 1) work(0);
        return;
    }
    SharedPool().Run(threads, work);
}

}  // namespace Threads
