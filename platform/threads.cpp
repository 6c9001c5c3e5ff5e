// The pool of threads behind ForkJoin and Beside (threads.h). Each fork-join is a job on its
// caller's stack, and a Beside's its own, whose items the pool's threads and the caller take one
// at a time under the pool's lock; a job leaves the queue when its last item is taken, so that no
// pool thread looks at it once its caller may have returned.
#include "threads.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "native.h"

namespace Threads {
namespace {

// No fork-join of the program asks for more.
constexpr std::size_t kMostPoolThreads = 7;

using Job = PoolJob;

class Pool {
public:
    // Queues the job's items from next on for the pool's threads. Without memory for the queue
    // they stay the caller's, which Finish does.
    void Submit(Job& job) {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            StartThreads(job.count - job.next);
            try {
                jobs_.push_back(&job);
            } catch (const std::bad_alloc&) {
                return;
            }
        }
        wake_.notify_all();
    }

    // Does the items that no pool thread has taken, then waits for those that one has.
    void Finish(Job& job) {
        std::unique_lock<std::mutex> guard(lock_);
        while (job.next < job.count) RunNextItem(job, guard);
        ended_.wait(guard, [&] { return job.unfinished == 0; });
    }

private:
    // Takes the job's next item under the lock and runs it outside it. The job leaves the queue (if
    // it got in) with its last item taken.
    void RunNextItem(Job& job, std::unique_lock<std::mutex>& guard) {
        const std::size_t item = job.next++;
        if (job.next == job.count) {
            const auto queued = std::find(jobs_.begin(), jobs_.end(), &job);
            if (queued != jobs_.end()) jobs_.erase(queued);
        }
        guard.unlock();
        job.call(job.work, item);
        guard.lock();
        if (--job.unfinished == 0) ended_.notify_all();
    }

    [[noreturn]] void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return !jobs_.empty(); });
            RunNextItem(*jobs_.front(), guard);
        }
    }

    // Under the lock. The threads start with every signal that can be held held, and keep them
    // so: a signal meant to end the program goes to one of the program's other threads, which let
    // it act only where no write of the user's files is under way (Sys::SignalsHeld).
    void StartThreads(std::size_t wanted) {
        wanted = std::min(wanted, kMostPoolThreads);
        if (started_ >= wanted) return;
        const Native::EndingSignalsHeld held;
        try {
            for (; started_ < wanted; ++started_) std::thread([this] { Serve(); }).detach();
        } catch (const std::exception&) {
            // Fewer threads (none could be had, or no memory for one): the callers do the rest.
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

void ForkJoinOnPool(std::size_t threads, void (*call)(void* work, std::size_t item), void* work) {
    if (threads <= 1) {
        if (threads == 1) call(work, 0);
        return;
    }
    Job job{call, work, threads, 1, threads - 1};
    SharedPool().Submit(job);
    call(work, 0);
    SharedPool().Finish(job);
}

Beside::Beside(std::function<void()> work)
    : work_(std::move(work)),
      job_{[](void* beside, std::size_t) { static_cast<Beside*>(beside)->Run(); }, this, 1, 0, 1} {
    SharedPool().Submit(job_);
}

Beside::~Beside() {
    if (!joined_) SharedPool().Finish(job_);
}

void Beside::Join() {
    joined_ = true;
    SharedPool().Finish(job_);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Beside::Run() noexcept {
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

}  // namespace Threads
