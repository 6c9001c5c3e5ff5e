#include "ordering.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

// Merges each pair of neighbouring sorted runs of `width` records from source into target;
// std::merge takes the left run's record first on equal names, which keeps the file order.
void MergeRuns(const SymbolList& source, SymbolList& target, std::size_t width) {
    const std::size_t count = source.size();
    for (std::size_t left = 0; left < count; left += 2 * width) {
        const auto first = source.begin() + static_cast<std::ptrdiff_t>(left);
        const auto middle = source.begin() + static_cast<std::ptrdiff_t>(std::min(left + width, count));
        const auto last = source.begin() + static_cast<std::ptrdiff_t>(std::min(left + 2 * width, count));
        std::merge(first, middle, middle, last, target.begin() + static_cast<std::ptrdiff_t>(left), NameBefore);
    }
}

// Bottom-up merging back and forth between the two lists, which are all the room it needs.
void MergeInOrder(SymbolList& working, SymbolList& ordered) {
    SymbolList* source = &working;
    SymbolList* target = &ordered;
    for (std::size_t width = 1; width < working.size(); width *= 2) {
        MergeRuns(*source, *target, width);
        std::swap(source, target);
    }
    if (source != &ordered) std::copy(working.begin(), working.end(), ordered.begin());
    working.clear();
}

}  // namespace

void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, bool trace) {
    if (trace)
        SelectInOrder(working, ordered);
    else
        MergeInOrder(working, ordered);
}
