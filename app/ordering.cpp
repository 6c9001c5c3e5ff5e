#include "ordering.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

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

// Plain mode sorts small keys instead of whole records and moves each record once, at the end.
// A key holds a name's first sixteen bytes as two numbers whose unsigned order is the name order
// of those bytes, and the record's position in the working list. Only keys of longer names with
// equal prefixes look at the records themselves; the position settles equal names, so they keep
// their file order. Sixteen bytes hold nearly every name whole, and names repeat often in a
// large file (the same pair on many accounts), so few comparisons ever leave the keys.
struct SortKey {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t position;
    bool wholeName;
};
static_assert(sizeof(SortKey) <= kSymbolRecordSize && kSymbolRecordSize % alignof(SortKey) == 0);

constexpr std::size_t kPrefixWordBytes = sizeof(std::uint64_t);

// Big-endian, each byte with its top bit flipped so that unsigned order matches NameByteValue;
// the bytes after the name's NUL are 0, so that they do not count.
std::uint64_t PrefixWord(const SymbolRecord& record, std::size_t offset, bool& ended) {
    std::uint64_t word = 0;
    for (std::size_t at = offset; at < offset + kPrefixWordBytes; ++at) {
        const auto byte = static_cast<unsigned char>(record.bytes[at]);
        word = (word << 8) | (ended ? 0u : (byte ^ 0x80u));
        ended = ended || byte == 0;
    }
    return word;
}

SortKey MakeKey(const SymbolRecord& record, std::size_t position) {
    bool ended = false;
    const std::uint64_t head = PrefixWord(record, 0, ended);
    const std::uint64_t tail = PrefixWord(record, kPrefixWordBytes, ended);
    return {head, tail, static_cast<std::uint32_t>(position), ended};
}

// The keys live at the end of the ordered list's memory, which the records reach only once the
// keys are no longer needed: with keys of s bytes from (128 - s)N, writing record k covers bytes
// up to 128(k+1), which never reaches key k+1 at (128 - s)N + s(k+1). So ordering needs no
// memory of its own.
SortKey* PlaceKeys(const SymbolList& working, SymbolList& ordered) {
    const std::size_t count = working.size();
    std::byte* const area =
        reinterpret_cast<std::byte*>(ordered.data()) + (kSymbolRecordSize - sizeof(SortKey)) * count;
    SortKey* keys = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        SortKey* const key = ::new (static_cast<void*>(area + k * sizeof(SortKey))) SortKey(MakeKey(working[k], k));
        if (k == 0) keys = key;
    }
    return keys;
}

void SortKeys(SortKey* keys, std::size_t count, const SymbolList& working) {
    std::sort(keys, keys + count, [&working](const SortKey& a, const SortKey& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        const int names = a.wholeName ? 0 : CompareSymbolNames(working[a.position], working[b.position]);
        return names != 0 ? names < 0 : a.position < b.position;
    });
}

// Each key is read before its record's slot is written, which may cover that key's own bytes.
void GatherInOrder(const SortKey* keys, const SymbolList& working, SymbolList& ordered) {
    for (std::size_t k = 0; k < working.size(); ++k) {
        const std::uint32_t position = keys[k].position;
        std::memcpy(&ordered[k], &working[position], kSymbolRecordSize);
    }
}

void SortInOrder(SymbolList& working, SymbolList& ordered) {
    if (!working.empty()) {
        SortKey* const keys = PlaceKeys(working, ordered);
        SortKeys(keys, working.size(), working);
        GatherInOrder(keys, working, ordered);
    }
    working.clear();
}

}  // namespace

void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, bool trace) {
    if (trace)
        SelectInOrder(working, ordered);
    else
        SortInOrder(working, ordered);
}
