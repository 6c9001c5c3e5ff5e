// The cycle-leader permutation with interleaved cursors, on several threads for a long list.
//
// Every permutation splits into disjoint cycles, and a cycle is applied in place by taking out the
// record of one of its slots, the leader, into a temporary, moving every other record of the cycle
// one slot along it, and putting the leader's record into the last slot (the in-place permutation
// by cycles; on the cycles of a permutation see Knuth, The Art of Computer Programming, vol. 1,
// section 1.3.3).
//
// A cursor that follows one long cycle waits for memory at every step, because the next slot it
// goes to is read at the slot it has just reached. So several cursors go by turns (interleaved,
// with the records ahead prefetched), so that their cache misses overlap. A cursor starts at the
// next slot whose record has not moved yet, which makes it a leader even in the middle of a cycle
// that other cursors follow too. It ends where it meets a leader, its own or another cursor's, and
// puts that leader's record, from the temporary, into its last slot.
//
// A long list's moves are shared by a few threads, each starting its cursors at the slots of one
// stretch of the list and following them wherever the cycles go, so that more cache misses are in
// flight at once (a random gather of a million records: 16.6 ms on one thread, 3.1 ms on eight).
// The threads meet only in sources, each slot's state changed by one compare-and-swap: the record
// of a slot is taken by the one cursor that comes to it or by a thread that makes it a leader,
// never both.
#include "cycle_permutation.h"

#include <array>
#include <atomic>
#include <optional>
#include <thread>

#include "platform/threads.h"

namespace {

void Prefetch(const void* bytes) { __builtin_prefetch(bytes); }

void Prefetch(const SymbolRecord& record) {
    Prefetch(record.bytes);
    Prefetch(record.bytes + kSymbolRecordSize / 2);
}

constexpr std::uint32_t kCursors = 16;
// From this many records on the moves are shared by threads, as the ordering's first pass is.
constexpr std::size_t kThreadedFrom = std::size_t{1} << 16;
constexpr std::size_t kMostThreads = 8;

// A slot's state in sources: its record's source while it has not moved; its own number once its
// record has moved (or needs none); kLeader with the number of the temporary that holds its record
// while it is a leader; kLeader with kTaking while a thread copies its record out to make it one.
constexpr std::uint32_t kLeader = std::uint32_t{1} << 31;
constexpr std::uint32_t kTaking = kLeader - 1;
// A file's records are numbered below kLeader, so a source never looks like a leader's mark.
static_assert(kMostSymbolRecords <= kLeader);
static_assert(kMostThreads * kCursors < kTaking);

// What the threads share: the records, the sources they change one slot at a time, and every
// thread's temporaries, each free again once the cursor that meets its leader has taken it.
class SharedCycles {
public:
    SharedCycles(SymbolRecord* records, std::uint32_t* sources, std::size_t count)
        : records_(records),
          sources_(sources),
          count_(count),
          threads_(count < kThreadedFrom ? 1 : Threads::Available(kMostThreads)) {}

    SymbolRecord* Records() const { return records_; }
    std::size_t ThreadCount() const { return threads_; }
    Threads::Range StretchOf(std::size_t thread) const { return Threads::ChunkOf(thread, threads_, count_); }
    std::atomic_ref<std::uint32_t> Source(std::size_t slot) const { return std::atomic_ref<std::uint32_t>(sources_[slot]); }
    const std::uint32_t* SourceAt(std::size_t slot) const { return &sources_[slot]; }
    SymbolRecord& Temporary(std::uint32_t temporary) { return temporaries_[temporary]; }
    std::atomic<bool>& Taken(std::uint32_t temporary) { return taken_[temporary]; }

private:
    SymbolRecord* const records_;
    std::uint32_t* const sources_;
    const std::size_t count_;
    const std::size_t threads_;
    std::array<SymbolRecord, kMostThreads * kCursors> temporaries_;
    std::array<std::atomic<bool>, kMostThreads * kCursors> taken_{};
};

// One thread's cursors, starting at the leaders of its stretch of slots.
class InterleavedCycles {
public:
    InterleavedCycles(SharedCycles& shared, std::size_t thread)
        : shared_(shared),
          firstTemporary_(static_cast<std::uint32_t>(thread * kCursors)),
          nextLeader_(shared.StretchOf(thread).first),
          lastLeader_(shared.StretchOf(thread).last) {}

    void MoveAll() {
        for (;;) {
            bool moving = false;
            for (Cursor& cursor : cursors_) {
                if (!cursor.active && !StartAtNextLeader(cursor)) continue;
                Advance(cursor);
                moving = true;
            }
            if (moving) continue;
            if (nextLeader_ == lastLeader_) return;
            // Every temporary is out with a leader that another thread's cursor is on its way to.
            std::this_thread::yield();
        }
    }

private:
    struct Cursor {
        std::size_t slot = 0;    // waiting for its record
        std::size_t source = 0;  // where that record is
        bool active = false;
    };

    static bool IsPassedBy(std::size_t slot, std::uint32_t source) {
        return source == slot || (source & kLeader) != 0;
    }

    // A temporary of this thread's that no leader holds.
    std::optional<std::uint32_t> FreeTemporary() {
        for (std::uint32_t temporary = firstTemporary_; temporary < firstTemporary_ + kCursors; ++temporary)
            if (!shared_.Taken(temporary).load(std::memory_order_acquire)) return temporary;
        return std::nullopt;
    }

    // The slot's record goes to the temporary before the slot shows it a leader, so that the cursor
    // that meets the leader finds the record there; while it is copied, the slot shows kTaking.
    bool StartAtNextLeader(Cursor& cursor) {
        const std::optional<std::uint32_t> temporary = FreeTemporary();
        if (!temporary) return false;
        for (; nextLeader_ < lastLeader_; ++nextLeader_) {
            const std::size_t slot = nextLeader_;
            std::uint32_t source = shared_.Source(slot).load(std::memory_order_acquire);
            if (IsPassedBy(slot, source)) continue;
            if (!shared_.Source(slot).compare_exchange_strong(source, kLeader | kTaking)) continue;
            shared_.Temporary(*temporary) = shared_.Records()[slot];
            shared_.Taken(*temporary).store(true, std::memory_order_relaxed);
            shared_.Source(slot).store(kLeader | *temporary, std::memory_order_release);
            cursor = {slot, source, true};
            ++nextLeader_;
            return true;
        }
        return false;
    }

    // The leader's mark, once its record is in its temporary.
    std::uint32_t LeaderMark(std::size_t slot) {
        for (;;) {
            const std::uint32_t mark = shared_.Source(slot).load(std::memory_order_acquire);
            if (mark != (kLeader | kTaking)) return mark;
            std::this_thread::yield();
        }
    }

    // Fills the cursor's slot and moves on to the slot its record came from; the one cursor whose
    // record is at that slot takes it, unless a thread has made the slot a leader first.
    void Advance(Cursor& cursor) {
        SymbolRecord* const records = shared_.Records();
        std::uint32_t next = shared_.Source(cursor.source).load(std::memory_order_acquire);
        if ((next & kLeader) == 0 &&
            shared_.Source(cursor.source).compare_exchange_strong(next, static_cast<std::uint32_t>(cursor.source))) {
            records[cursor.slot] = records[cursor.source];
            cursor = {cursor.source, next, true};
            Prefetch(shared_.SourceAt(next));
            Prefetch(records[next]);
            return;
        }
        const std::uint32_t temporary = LeaderMark(cursor.source) & ~kLeader;
        records[cursor.slot] = shared_.Temporary(temporary);
        shared_.Source(cursor.source).store(static_cast<std::uint32_t>(cursor.source), std::memory_order_relaxed);
        shared_.Taken(temporary).store(false, std::memory_order_release);
        cursor.active = false;
    }

    SharedCycles& shared_;
    const std::uint32_t firstTemporary_;
    std::size_t nextLeader_;
    const std::size_t lastLeader_;
    std::array<Cursor, kCursors> cursors_{};
};

}  // namespace

void PermuteInPlace(SymbolRecord* records, std::uint32_t* sources, std::size_t count) {
    SharedCycles shared(records, sources, count);
    Threads::ForkJoin(shared.ThreadCount(), [&](std::size_t thread) { InterleavedCycles(shared, thread).MoveAll(); });
}
