// Putting the records of one symbols.sel in name order.
#pragma once

#include <optional>

#include "key_sort.h"
#include "symbol_record.h"
#include "trace.h"

// Trace mode: fills ordered (already as long as working) with working's records in ascending name
// order (CompareSymbolNames), records with equal names in file order, and leaves working empty.
// It is a stable selection sort, one slot after the other, and writes every comparison pass as a
// row of the ordering table to trace. Allocates nothing and cannot fail.
void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, TraceSink& trace);

// Plain mode, where only the order is visible: puts the records in the same order as
// OrderSymbolRecords does, in their own list, far sooner. It is a key sort: it sorts 16-byte keys
// by an MSD radix sort, then moves each record once, straight to its slot along the cycles of the
// permutation (a few wait in temporaries on the way). The keys take memory of their own, a quarter
// of the records'; when that cannot be had it throws std::bad_alloc and leaves the records as they
// were.
void SortSymbolRecords(SymbolList& records);

// SortSymbolRecords in its two parts, for a caller that has other work to do beside the first:
// the constructor takes the keys' memory (std::bad_alloc, the records as they were, when it cannot
// be had); SortKeys sorts the keys, once, reading the records only, so that it may run on another
// thread while the caller reads them too; MoveRecords then puts the records in order, in the list
// given to the constructor, which must not change in between.
class PlainOrdering {
public:
    explicit PlainOrdering(SymbolList& records);

    void SortKeys();
    void MoveRecords();

private:
    SymbolList& records_;
    std::optional<KeySort> keys_;  // none for fewer than two records
    bool keysSorted_ = false;
};

// Whether the records stand in name order already (no name below the one before it), so that
// either ordering above would leave every record where it is: both are stable.
bool IsInNameOrder(const SymbolList& records);
