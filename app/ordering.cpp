// The two ways of putting a file's records in name order.
//
// Trace mode shows every comparison, so it orders by a stable selection sort, pass by pass: each
// step finds the first of the smallest records left and takes it out, the others closing up
// behind it.
//
// Plain mode shows only the order, and orders by a key sort (also called a tag sort): it sorts
// small keys that point back at the records (key_sort.h), then moves each record once, along the
// cycles of the permutation that the sorted keys give (cycle_permutation.h).
#include "ordering.h"

#include <algorithm>
#include <cstdint>

#include "cycle_permutation.h"
#include "key_sort.h"
#include "symbol_name.h"
#include "trace.h"

namespace {

// One step of the selection: goes through the records left in working, byte position by byte
// position, with the best record so far held in candidate; returns the position it was copied
// from. Every pass is traced, which is why it goes pass by pass and not by plain comparisons.
std::uint32_t SelectSmallest(const SymbolList& working, SymbolRecord& candidate, std::uint32_t step,
                             TraceSink& trace) {
    candidate = working.front();
    std::uint32_t chosen = 0;
    std::uint32_t position = 0;
    std::uint32_t bytePosition = 0;
    while (position < working.size()) {
        const SymbolRecord& other = working[position];
        trace.ComparisonRow(step, candidate, position, other, bytePosition);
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

}  // namespace

void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, TraceSink& trace) {
    const auto count = static_cast<std::uint32_t>(working.size());
    for (std::uint32_t step = 0; step < count; ++step) {
        trace.StepHeader();
        const std::uint32_t chosen = SelectSmallest(working, ordered[step], step, trace);
        working.erase(working.begin() + chosen);
    }
    trace.OrderingTableFoot();
}

void SortSymbolRecords(SymbolList& records) {
    PlainOrdering ordering(records);
    ordering.SortKeys();
    ordering.MoveRecords();
}

PlainOrdering::PlainOrdering(SymbolList& records) : records_(records) {
    if (records.size() >= 2) keys_.emplace(records);
}

void PlainOrdering::SortKeys() {
    if (keys_ && !keysSorted_) keys_->Sort();
    keysSorted_ = true;
}

void PlainOrdering::MoveRecords() {
    if (!keys_) return;
    SortKeys();
    PermuteInPlace(records_.data(), SourcesOverKeys(keys_->Keys(), records_.size()), records_.size());
}

bool IsInNameOrder(const SymbolList& records) {
    return std::adjacent_find(records.begin(), records.end(), [](const SymbolRecord& before, const SymbolRecord& next) {
               return CompareSymbolNames(next, before) < 0;
           }) == records.end();
}
