// The cycle-leader permutation with interleaved cursors.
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
#include "cycle_permutation.h"

#include <array>

namespace {

void Prefetch(const void* bytes) { __builtin_prefetch(bytes); }

void Prefetch(const SymbolRecord& record) {
    Prefetch(record.bytes);
    Prefetch(record.bytes + kSymbolRecordSize / 2);
}

// The cursors keep their state in sources itself: a slot whose record has moved is marked as its
// own source, which is how a new cursor knows to pass it by, and a leader's slot holds kLeader with
// the number of the temporary that holds its record.
class InterleavedCycles {
public:
    InterleavedCycles(SymbolRecord* records, std::uint32_t* sources, std::size_t count)
        : records_(records), sources_(sources), count_(count) {
        for (std::uint32_t temporary = 0; temporary < kCursors; ++temporary) freeTemporaries_[temporary] = temporary;
    }

    void MoveAll() {
        for (bool moving = true; moving;) {
            moving = false;
            for (Cursor& cursor : cursors_) {
                if (!cursor.active && !StartAtNextLeader(cursor)) continue;
                Advance(cursor);
                moving = true;
            }
        }
    }

private:
    static constexpr std::uint32_t kCursors = 16;
    static constexpr std::uint32_t kLeader = std::uint32_t{1} << 31;
    // A file's records are numbered below kLeader, so a source never looks like a leader's mark.
    static_assert(kMostSymbolRecords <= kLeader);

    struct Cursor {
        std::size_t slot = 0;    // waiting for its record
        std::size_t source = 0;  // where that record is
        bool active = false;
    };

    // A slot whose record has moved, or a leader's.
    bool IsPassedBy(std::size_t slot) const {
        return sources_[slot] == slot || (sources_[slot] & kLeader) != 0;
    }

    bool StartAtNextLeader(Cursor& cursor) {
        if (freeCount_ == 0) return false;
        while (nextLeader_ < count_ && IsPassedBy(nextLeader_)) ++nextLeader_;
        if (nextLeader_ == count_) return false;
        const std::uint32_t temporary = freeTemporaries_[--freeCount_];
        temporaries_[temporary] = records_[nextLeader_];
        cursor = {nextLeader_, sources_[nextLeader_], true};
        sources_[nextLeader_] = kLeader | temporary;
        return true;
    }

    // Fills the cursor's slot and moves on to the slot its record came from.
    void Advance(Cursor& cursor) {
        const std::uint32_t next = sources_[cursor.source];
        sources_[cursor.source] = static_cast<std::uint32_t>(cursor.source);
        if ((next & kLeader) != 0) {
            const std::uint32_t temporary = next & ~kLeader;
            records_[cursor.slot] = temporaries_[temporary];
            freeTemporaries_[freeCount_++] = temporary;
            cursor.active = false;
            return;
        }
        records_[cursor.slot] = records_[cursor.source];
        cursor = {cursor.source, next, true};
        Prefetch(&sources_[next]);
        Prefetch(records_[next]);
    }

    SymbolRecord* const records_;
    std::uint32_t* const sources_;
    const std::size_t count_;
    std::size_t nextLeader_ = 0;
    std::array<Cursor, kCursors> cursors_{};
    std::array<SymbolRecord, kCursors> temporaries_;
    std::array<std::uint32_t, kCursors> freeTemporaries_{};
    std::uint32_t freeCount_ = kCursors;
};

}  // namespace

void PermuteInPlace(SymbolRecord* records, std::uint32_t* sources, std::size_t count) {
    InterleavedCycles(records, sources, count).MoveAll();
}
