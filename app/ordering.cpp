#include "ordering.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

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

// Plain mode sorts 16-byte keys instead of whole records. A key holds a name's first twelve bytes
// as numbers whose unsigned order is the name order of those bytes, whether the name goes on
// after them, and the record's position in the list, which settles equal names so that they keep
// their file order. Twelve bytes hold nearly every instrument name whole, so only the rare equal
// prefixes of longer names look at the records.
struct SortKey {
    std::uint64_t head;  // name bytes 0-7
    std::uint64_t rest;  // name bytes 8-11 above kLongName, the position below it
};

constexpr std::uint64_t kLongName = std::uint64_t{1} << 31;
constexpr std::uint64_t kPositionBits = kLongName - 1;
// A file's size is a 32-bit number, so its records' positions stay below kLongName.
static_assert(UINT32_MAX / kSymbolRecordSize < kLongName);

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The name bytes at offset, as many as Word holds, as a number whose unsigned order is their name
// order: big-endian, each byte with its top bit flipped so that it weighs as NameByteValue does,
// and the bytes after the name's NUL as 0, so that they do not count. ended tells whether the NUL
// came before offset and is set when it comes within these bytes.
template <class Word>
Word PrefixWord(const SymbolRecord& record, std::size_t offset, bool& ended) {
    if (ended) return 0;
    constexpr int kBits = static_cast<int>(sizeof(Word) * 8);
    Word bytes = 0;
    std::memcpy(&bytes, record.bytes + offset, sizeof bytes);
    // Exact for the lowest zero byte, the name's NUL; a flag above it does not matter.
    const Word zeros = static_cast<Word>((bytes - static_cast<Word>(kLowBits)) & ~bytes & static_cast<Word>(kHighBits));
    Word kept = static_cast<Word>(~Word{0});
    if (zeros != 0) {
        ended = true;
        const int keptBits = std::countr_zero(zeros) + 1;  // the bytes up to and with the NUL
        if (keptBits < kBits) kept = static_cast<Word>((Word{1} << keptBits) - 1);
    }
    const Word flipped = static_cast<Word>((bytes ^ static_cast<Word>(kHighBits)) & kept);
    if constexpr (sizeof(Word) == sizeof(std::uint64_t))
        return __builtin_bswap64(flipped);
    else
        return __builtin_bswap32(flipped);
}

SortKey MakeKey(const SymbolRecord& record, std::size_t position) {
    bool ended = false;
    const std::uint64_t head = PrefixWord<std::uint64_t>(record, 0, ended);
    const std::uint64_t next = PrefixWord<std::uint32_t>(record, sizeof head, ended);
    return {head, next << 32 | (ended ? 0 : kLongName) | position};
}

// Keys with equal prefixes are both of whole names or both of longer ones, since a prefix that
// holds a name's NUL holds it at the same place for both.
bool SortsBefore(const SortKey& a, const SortKey& b, const SymbolRecord* records) {
    if (a.head != b.head) return a.head < b.head;
    const bool samePrefix = (a.rest ^ b.rest) >> 32 == 0;
    if (samePrefix && (a.rest & kLongName) != 0) {
        const int names = CompareSymbolNames(records[a.rest & kPositionBits], records[b.rest & kPositionBits]);
        if (names != 0) return names < 0;
    }
    return a.rest < b.rest;
}

using KeyList = std::vector<SortKey, Sys::Allocator<SortKey>>;

KeyList SortedKeys(const SymbolList& records) {
    KeyList keys(records.size());
    for (std::size_t position = 0; position < records.size(); ++position)
        keys[position] = MakeKey(records[position], position);
    std::sort(keys.begin(), keys.end(),
              [records = records.data()](const SortKey& a, const SortKey& b) { return SortsBefore(a, b, records); });
    return keys;
}

// The position that slot k takes its record from, for every slot, packed into the front of the
// keys' own memory: source k goes where it never reaches a key not yet read.
std::uint32_t* Sources(KeyList& keys) {
    auto* const area = reinterpret_cast<std::byte*>(keys.data());
    std::uint32_t* sources = nullptr;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto position = static_cast<std::uint32_t>(keys[k].rest & kPositionBits);
        std::uint32_t* const source = ::new (static_cast<void*>(area + k * sizeof(std::uint32_t))) std::uint32_t(position);
        if (k == 0) sources = source;
    }
    return sources;
}

// How many records ahead of the one being moved its cycle is followed, so that each record is in
// the cache before it moves: following sources is a chain of dependent reads, and without this
// every step of a long cycle would wait for memory twice.
constexpr int kLookahead = 16;

void Prefetch(const SymbolRecord& record) {
    __builtin_prefetch(record.bytes);
    __builtin_prefetch(record.bytes + kSymbolRecordSize / 2);
}

// Every slot takes the record at its source, cycle by cycle: the record of a cycle's first slot
// waits in the one spare record while each of the others moves straight to its place. A slot that
// has its record becomes its own source, which is how later cycles know it is done.
void MoveAlongCycles(SymbolRecord* records, std::uint32_t* sources, std::size_t count) {
    for (std::size_t start = 0; start < count; ++start) {
        if (sources[start] == start) continue;
        const SymbolRecord first = records[start];
        std::size_t ahead = start;
        for (int step = 0; step < kLookahead; ++step) Prefetch(records[ahead = sources[ahead]]);
        std::size_t slot = start;
        for (std::size_t source = sources[slot]; source != start; source = sources[slot]) {
            Prefetch(records[ahead = sources[ahead]]);
            records[slot] = records[source];
            sources[slot] = static_cast<std::uint32_t>(slot);
            slot = source;
        }
        records[slot] = first;
        sources[slot] = static_cast<std::uint32_t>(slot);
    }
}

}  // namespace

void OrderSymbolRecords(SymbolList& working, SymbolList& ordered) {
    const auto count = static_cast<std::uint32_t>(working.size());
    for (std::uint32_t step = 0; step < count; ++step) {
        Trace::StepHeader();
        const std::uint32_t chosen = SelectSmallest(working, ordered[step], step);
        working.erase(working.begin() + chosen);
    }
    Trace::OrderingTableFoot();
}

void SortSymbolRecords(SymbolList& records) {
    if (records.size() < 2) return;
    KeyList keys = SortedKeys(records);
    MoveAlongCycles(records.data(), Sources(keys), records.size());
}
