#include "ordering.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "cycle_permutation.h"
#include "platform/threads.h"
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

// Plain mode sorts 16-byte keys instead of whole records, then moves the records. A key holds a
// name's first twelve bytes as numbers whose unsigned order is the name order of those bytes,
// whether the name goes on after them, and the record's position in the list, which settles
// equal names so that they keep their file order. Twelve bytes hold nearly every instrument name
// whole, so only the rare equal prefixes of longer names look at the records.
struct SortKey {
    std::uint64_t head;  // name bytes 0-7
    std::uint64_t rest;  // name bytes 8-11 above kLongName, the position below it
};

constexpr std::uint64_t kLongName = std::uint64_t{1} << 31;
constexpr std::uint64_t kPositionBits = kLongName - 1;
// A file's records are numbered below kLongName, so the mark never meets a position's bits.
static_assert(kMostSymbolRecords <= kLongName);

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
    // The lowest flag is the name's NUL; a flag above it does not matter.
    const Word zeros = ZeroByteFlags(bytes);
    Word kept = static_cast<Word>(~Word{0});
    if (zeros != 0) {
        ended = true;
        const int keptBits = std::countr_zero(zeros) + 1;  // the bytes up to and with the NUL
        if (keptBits < kBits) kept = static_cast<Word>((Word{1} << keptBits) - 1);
    }
    const Word flipped = static_cast<Word>((bytes ^ static_cast<Word>(kEveryByteTopBit)) & kept);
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

bool IsLongName(const SortKey& key) { return (key.rest & kLongName) != 0; }

// Longer names with equal prefixes: the records decide, then the positions.
bool LongNameBefore(const SortKey& a, const SortKey& b, const SymbolRecord* records) {
    const int names = CompareSymbolNames(records[a.rest & kPositionBits], records[b.rest & kPositionBits]);
    return names != 0 ? names < 0 : a.rest < b.rest;
}

// Keys with equal prefixes are both of whole names or both of longer ones, since a prefix that
// holds a name's NUL holds it at the same place for both.
bool SortsBefore(const SortKey& a, const SortKey& b, const SymbolRecord* records) {
    if (a.head != b.head) return a.head < b.head;
    if ((a.rest ^ b.rest) >> 32 == 0 && IsLongName(a)) return LongNameBefore(a, b, records);
    return a.rest < b.rest;
}

using KeyList = std::vector<SortKey, Sys::Allocator<SortKey>>;

constexpr std::size_t kByteValues = 256;
constexpr std::uint64_t kPrefixOfRest = ~std::uint64_t{0} << 32;
// Below this many keys a comparison sort is quicker than another pass over their bytes.
constexpr std::size_t kShortRun = 64;

// Where the part of each byte value begins when items are grouped by a byte: part v holds the
// items from bounds[v] up to bounds[v + 1].
using PartBounds = std::array<std::size_t, kByteValues + 1>;

template <class ByteOf>
PartBounds BoundsOfParts(std::size_t count, ByteOf byteOf) {
    PartBounds bounds{};
    for (std::size_t k = 0; k < count; ++k) ++bounds[byteOf(k) + 1];
    for (std::size_t value = 0; value < kByteValues; ++value) bounds[value + 1] += bounds[value];
    return bounds;
}

std::size_t LargestPart(const PartBounds& bounds) {
    std::size_t largest = 0;
    for (std::size_t value = 0; value < kByteValues; ++value)
        largest = std::max(largest, bounds[value + 1] - bounds[value]);
    return largest;
}

// Gives every item, in order, the next slot of its part: place(item, slot).
template <class ByteOf, class Place>
void DistributeIntoParts(const PartBounds& bounds, std::size_t count, ByteOf byteOf, Place place) {
    std::array<std::size_t, kByteValues> next{};
    std::copy_n(bounds.begin(), kByteValues, next.begin());
    for (std::size_t k = 0; k < count; ++k) place(k, next[byteOf(k)]++);
}

// Calls visit(start, count) for every part that holds items.
template <class Visit>
void ForEachPart(const PartBounds& bounds, Visit visit) {
    for (std::size_t value = 0; value < kByteValues; ++value)
        if (bounds[value + 1] > bounds[value]) visit(bounds[value], bounds[value + 1] - bounds[value]);
}

// Byte number at of the key's name prefix, as the key holds it.
std::size_t PrefixByte(const SortKey& key, std::size_t at) {
    const std::uint64_t word = at < sizeof key.head ? key.head : key.rest;
    return static_cast<std::size_t>(word >> (56 - 8 * (at % sizeof key.head))) & 0xFF;
}

// The first byte of the name prefix at which some key of the run differs from its first key;
// none (std::nullopt) when all their prefixes are equal. Names often share their beginnings (the
// same currency, the same pair with several suffixes), and one pass finds how far.
std::optional<std::size_t> FirstDifferingByte(const SortKey* first, std::size_t count) {
    std::uint64_t head = 0;
    std::uint64_t rest = 0;
    for (std::size_t k = 1; k < count; ++k) {
        head |= first[k].head ^ first[0].head;
        rest |= first[k].rest ^ first[0].rest;
    }
    rest &= kPrefixOfRest;
    if (head != 0) return static_cast<std::size_t>(std::countl_zero(head)) / 8;
    if (rest != 0) return sizeof head + static_cast<std::size_t>(std::countl_zero(rest)) / 8;
    return std::nullopt;
}

void SortShortRun(SortKey* first, std::size_t count, const SymbolRecord* records) {
    std::sort(first, first + count, [records](const SortKey& a, const SortKey& b) { return SortsBefore(a, b, records); });
}

// A run of keys to sort: where they stand, memory for as many keys that a pass moves them into,
// and whether the sorted run is to end there instead.
struct Run {
    SortKey* keys;
    SortKey* other;
    std::size_t count;
    bool endsInOther;
};

// Equal prefixes: equal whole names, the most common run (the same instrument on many accounts),
// are already in the order of their positions, which every pass of the sort keeps.
void SortEqualPrefixes(SortKey* first, std::size_t count, const SymbolRecord* records) {
    if (IsLongName(*first))
        std::sort(first, first + count,
                  [records](const SortKey& a, const SortKey& b) { return LongNameBefore(a, b, records); });
}

// Keys sorted by their name prefixes, byte by byte from the first one at which they differ: each
// pass counts the keys of every byte value and moves them, in their order, into the part of the
// other memory that their byte gives them, so that long runs pass over memory a few times
// instead of the twenty times a comparison sort of a million keys would. Short runs and equal
// prefixes are left to comparisons.
void SortRun(const Run& run, const SymbolRecord* records) {
    const std::optional<std::size_t> differing =
        run.count < kShortRun ? std::nullopt : FirstDifferingByte(run.keys, run.count);
    if (!differing) {
        if (run.count < kShortRun)
            SortShortRun(run.keys, run.count, records);
        else
            SortEqualPrefixes(run.keys, run.count, records);
        if (run.endsInOther) std::copy_n(run.keys, run.count, run.other);
        return;
    }
    const std::size_t at = *differing;
    const auto byteOf = [&run, at](std::size_t k) { return PrefixByte(run.keys[k], at); };
    const PartBounds bounds = BoundsOfParts(run.count, byteOf);
    DistributeIntoParts(bounds, run.count, byteOf,
                        [&run](std::size_t k, std::size_t slot) { run.other[slot] = run.keys[k]; });
    ForEachPart(bounds, [&](std::size_t start, std::size_t count) {
        SortRun({run.other + start, run.keys + start, count, !run.endsInOther}, records);
    });
}

// A name's first byte as its key holds it.
std::size_t FirstNameByte(const SymbolRecord& record) {
    return static_cast<unsigned char>(record.bytes[0]) ^ std::size_t{0x80};
}

// Long lists are ordered by several threads: the records in equal stretches for the first pass,
// then the parts of the first byte, the largest first, each taken whole by the next free thread.
// Shorter lists are done sooner than threads start.
constexpr std::size_t kThreadedFrom = std::size_t{1} << 16;
constexpr std::size_t kMostThreads = 8;

std::size_t ThreadsFor(std::size_t count) { return count < kThreadedFrom ? 1 : Threads::Available(kMostThreads); }

using Threads::ChunkOf;
using Threads::Range;

// The parts of the first pass sorted, the largest first, each taken whole by the next free thread,
// with the room behind the count keys: one thread moves every part through the room's front,
// several threads move each part through its own stretch of it.
void SortParts(KeyList& keys, const PartBounds& bounds, std::size_t count, std::size_t shares,
               const SymbolRecord* records) {
    SortKey* const room = keys.data() + count;
    std::vector<Range> parts;
    ForEachPart(bounds, [&](std::size_t start, std::size_t length) { parts.push_back({start, start + length}); });
    std::sort(parts.begin(), parts.end(),
              [](const Range& a, const Range& b) { return a.last - a.first > b.last - b.first; });
    std::atomic<std::size_t> next{0};
    Threads::ForkJoin(shares, [&](std::size_t) {
        for (std::size_t taken = next++; taken < parts.size(); taken = next++) {
            const Range part = parts[taken];
            SortKey* const partRoom = shares == 1 ? room : room + part.first;
            SortRun({keys.data() + part.first, partRoom, part.last - part.first, false}, records);
        }
    });
}

// The first pass goes over the records: each key is made straight into the part for its name's
// first byte, in file order, every stretch of records into its own slots of the parts. The keys'
// memory then needs room beside the keys for the passes of the sort to move keys through: for the
// largest part when one thread sorts, for every part when several do (at most twice 16 bytes a
// record, a quarter of what the records take), and a failure to get it comes before any record has
// moved.
KeyList SortedKeys(const SymbolList& records) {
    const std::size_t count = records.size();
    const std::size_t shares = ThreadsFor(count);
    const auto byteOf = [&records](std::size_t position) { return FirstNameByte(records[position]); };
    std::vector<PartBounds> stretchBounds(shares);
    Threads::ForkJoin(shares, [&](std::size_t share) {
        const Range stretch = ChunkOf(share, shares, count);
        stretchBounds[share] = BoundsOfParts(stretch.last - stretch.first,
                                             [&](std::size_t k) { return byteOf(stretch.first + k); });
    });
    // Where each stretch's keys begin in each part: after the part's keys of the stretches before.
    PartBounds bounds{};
    std::vector<PartBounds> stretchStarts(shares);
    for (std::size_t value = 0; value < kByteValues; ++value) {
        bounds[value + 1] = bounds[value];
        for (std::size_t share = 0; share < shares; ++share) {
            stretchStarts[share][value] = bounds[value + 1];
            bounds[value + 1] += stretchBounds[share][value + 1] - stretchBounds[share][value];
        }
    }
    KeyList keys(count + (shares > 1 ? count : LargestPart(bounds)));
    Threads::ForkJoin(shares, [&](std::size_t share) {
        const Range stretch = ChunkOf(share, shares, count);
        DistributeIntoParts(
            stretchStarts[share], stretch.last - stretch.first, [&](std::size_t k) { return byteOf(stretch.first + k); },
            [&](std::size_t k, std::size_t slot) { keys[slot] = MakeKey(records[stretch.first + k], stretch.first + k); });
    });
    SortParts(keys, bounds, count, shares, records.data());
    return keys;
}

// The position that slot k takes its record from, for every slot, packed into the front of the
// keys' own memory: source k goes where it never reaches a key not yet read.
std::uint32_t* Sources(KeyList& keys, std::size_t count) {
    auto* const area = reinterpret_cast<std::byte*>(keys.data());
    std::uint32_t* sources = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        const auto position = static_cast<std::uint32_t>(keys[k].rest & kPositionBits);
        std::uint32_t* const source = ::new (static_cast<void*>(area + k * sizeof(std::uint32_t))) std::uint32_t(position);
        if (k == 0) sources = source;
    }
    return sources;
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
    PermuteInPlace(records.data(), Sources(keys, records.size()), records.size());
}
