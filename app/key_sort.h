// Plain mode's sort keys of the records and their MSD radix sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "symbol_record.h"

// A 16-byte key of a record: its name's first twelve bytes as numbers whose unsigned order is the
// name order of those bytes, a mark telling whether the name goes on after them, and the record's
// position in the list, which settles equal names so that they keep their file order.
struct SortKey {
    std::uint64_t head;  // name bytes 0-7
    std::uint64_t rest;  // name bytes 8-11 in the upper half; the mark and the position below
};

using KeyList = std::vector<SortKey, Sys::Allocator<SortKey>>;

// The keys of the records, sorted into the name order of their records (equal names in the order
// of their positions), in two steps: the memory is had first, and the sort, which only reads the
// records, may then run while other work reads them too.
class KeySort {
public:
    // Counts the records' first name bytes and takes the keys' memory, which also holds the
    // sort's scratch buffer, behind the keys: at most as many keys again, so a quarter of the
    // records' memory in all. When that memory cannot be had it throws std::bad_alloc.
    explicit KeySort(const SymbolList& records);
    ~KeySort();
    KeySort(const KeySort&) = delete;
    KeySort& operator=(const KeySort&) = delete;

    // Makes the keys and sorts them, once; the records must not change meanwhile.
    void Sort();
    KeyList& Keys() { return keys_; }

private:
    struct Layout;
    const SymbolList& records_;
    std::unique_ptr<Layout> layout_;
    KeyList keys_;
};

// The positions of the first count keys, in their order, written over the front of the keys' own
// memory, which the keys no longer need: the sources that PermuteInPlace takes to move each record
// to its slot of the name order.
std::uint32_t* SourcesOverKeys(KeyList& keys, std::size_t count);
