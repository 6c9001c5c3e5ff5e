#include "ordering.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "symbol_name.h"
#include "trace.h"

namespace {

// One step of the selection: walks the records left in working, byte position by byte position,
// with the best record so far held in candidate; returns the position it was copied from. Every
// pass is traced, which is why the walk is the pass-by-pass one and not a plain comparison.
std::uint32_t SelectSmallest(const SymbolList& working, SymbolRecord& candidate, std::uint32_t step) {
    candidate = working.front();
    std::uint32_t chosen = 0;
    std::uint32_t position = 0;
    std::uint32_t bytePosition = 0;
    while (position < working.size()) {
        const SymbolRecord& other = working[position];
        Trace::ComparisonRow(step, candidate, position, other, bytePosition);
        if (CompareSymbolNames(candidate, other) == 0) {
            ++position;
            bytePosition = 0;
            continue;
        }
        if (NameByteValue(NameByte(candidate, bytePosition)) > NameByteValue(NameByte(other, bytePosition))) {
            candidate = other;
            chosen = position;
        }
        if (NameByte(candidate, bytePosition) == NameByte(other, bytePosition)) {
            ++bytePosition;
        } else {
            ++position;
            bytePosition = 0;
        }
    }
    return chosen;
}

void SelectInOrder(SymbolList& working, SymbolList& ordered) {
    const auto count = static_cast<std::uint32_t>(working.size());
    for (std::uint32_t step = 0; step < count; ++step) {
        Trace::StepHeader();
        const std::uint32_t chosen = SelectSmallest(working, ordered[step], step);
        working.erase(working.begin() + chosen);
    }
    Trace::OrderingTableFoot();
}

bool NameBefore(const SymbolRecord& a, const SymbolRecord& b) { return CompareSymbolNames(a, b) < 0; }

// Merging moves every record in every pass. The first passes merge pairs of runs block by block,
// each block small enough (1024 records, 128 KiB in each list) to stay in the processor's cache;
// the passes over the whole lists, which must go through memory, merge four runs at a time and
// so are half as many.
constexpr std::size_t kCachedBlock = 1024;
constexpr std::size_t kListWays = 4;

struct Run {
    const SymbolRecord* next;
    const SymbolRecord* end;
};

// Takes the smallest head of the runs each time, the first run's on equal names: the runs stand
// in file order, so records with equal names keep their order.
void MergeRuns(std::array<Run, kListWays>& runs, SymbolRecord* target) {
    for (;;) {
        Run* smallest = nullptr;
        for (Run& run : runs)
            if (run.next != run.end && (!smallest || NameBefore(*run.next, *smallest->next))) smallest = &run;
        if (!smallest) return;
        *target++ = *smallest->next++;
    }
}

// Each pass merges neighbouring runs of `width` records of [begin, end) from source into one run
// at the same place in target: pairs of runs, or kListWays runs.
void MergePairPass(const SymbolRecord* source, SymbolRecord* target, std::size_t begin, std::size_t end,
                   std::size_t width) {
    for (std::size_t left = begin; left < end; left += 2 * width) {
        const std::size_t middle = std::min(left + width, end);
        const std::size_t last = std::min(left + 2 * width, end);
        std::merge(source + left, source + middle, source + middle, source + last, target + left, NameBefore);
    }
}

void MergeListPass(const SymbolRecord* source, SymbolRecord* target, std::size_t count, std::size_t width) {
    for (std::size_t left = 0; left < count; left += kListWays * width) {
        std::array<Run, kListWays> runs;
        for (std::size_t k = 0; k < kListWays; ++k) {
            const std::size_t first = std::min(left + k * width, count);
            runs[k] = {source + first, source + std::min(first + width, count)};
        }
        MergeRuns(runs, target + left);
    }
}

std::size_t PassesToReach(std::size_t width, std::size_t count, std::size_t ways) {
    std::size_t passes = 0;
    for (; width < count; width *= ways) ++passes;
    return passes;
}

// Each pass moves the records from one list into the other, so they end in the ordered list after
// an odd number of moves; for an even number of passes every block is copied across once more
// while it is still in the cache.
void MergeInOrder(SymbolList& working, SymbolList& ordered) {
    const std::size_t count = working.size();
    const std::size_t blockPasses = PassesToReach(1, std::min(kCachedBlock, count), 2);
    const std::size_t listPasses = PassesToReach(kCachedBlock, count, kListWays);
    const std::size_t blockMoves = blockPasses + ((blockPasses + listPasses) % 2 == 0 ? 1 : 0);
    SymbolRecord* const lists[2] = {working.data(), ordered.data()};
    for (std::size_t begin = 0; begin < count; begin += kCachedBlock) {
        const std::size_t end = std::min(begin + kCachedBlock, count);
        std::size_t width = 1;
        for (std::size_t pass = 0; pass < blockPasses; ++pass, width *= 2)
            MergePairPass(lists[pass % 2], lists[(pass + 1) % 2], begin, end, width);
        if (blockMoves > blockPasses)
            std::copy(lists[blockPasses % 2] + begin, lists[blockPasses % 2] + end, lists[blockMoves % 2] + begin);
    }
    std::size_t move = blockMoves;
    for (std::size_t width = kCachedBlock; width < count; width *= kListWays, ++move)
        MergeListPass(lists[move % 2], lists[(move + 1) % 2], count, width);
    working.clear();
}

}  // namespace

void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, bool trace) {
    if (trace)
        SelectInOrder(working, ordered);
    else
        MergeInOrder(working, ordered);
}
