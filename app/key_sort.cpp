// The key sort: an MSD radix sort (most significant digit first) of 16-byte keys, one name byte
// a digit, with a scratch buffer as the second array (as in "Engineering Radix Sort", McIlroy,
// Bostic and McIlroy, 1993).
//
// A pass is a counting sort of one bucket by one byte: the histogram of the keys' values of that
// byte, its prefix sums as where the bucket of each value begins, and a scatter of the keys, in
// their order, into their buckets of the other array; the keys and the scratch buffer take turns
// from pass to pass. Every bucket is then sorted by the next byte on its own, and a pass starts at
// the first byte on which the keys of its bucket differ, since names often begin alike (the same
// currency, the same pair with several suffixes). Small buckets go to a comparison sort instead.
// Each pass is stable and the keys end with their positions, so equal names keep their file order.
//
// A long list's first pass runs on several threads, one chunk of the records each (block
// partitioning): each thread counts its chunk's histogram, and scatters its keys into its own
// slots of every bucket, after those of the chunks before it, so that the pass stays stable. The
// threads then sort the buckets, each taking the largest bucket left from a shared queue (longest
// processing time first, so that no thread is left with a large bucket at the end).
#include "key_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/threads.h"
#include "symbol_name.h"

namespace {

using Threads::Range;

// The mark of a key whose name goes on after its twelve bytes. Twelve bytes hold nearly every
// instrument name whole, so only the rare equal prefixes of longer names look at the records.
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

constexpr std::size_t kByteValues = 256;
constexpr std::uint64_t kPrefixOfRest = ~std::uint64_t{0} << 32;
// Below this many keys a comparison sort is quicker than another pass over their bytes.
constexpr std::size_t kSmallBucket = 64;

// Where the bucket of each byte value begins: bucket v holds the keys from bounds[v] up to
// bounds[v + 1].
using BucketBounds = std::array<std::size_t, kByteValues + 1>;

// The histogram of count keys' bytes, turned by its prefix sums into the bounds of their buckets.
template <class ByteOf>
BucketBounds CountIntoBuckets(std::size_t count, ByteOf byteOf) {
    BucketBounds bounds{};
    for (std::size_t k = 0; k < count; ++k) ++bounds[byteOf(k) + 1];
    for (std::size_t value = 0; value < kByteValues; ++value) bounds[value + 1] += bounds[value];
    return bounds;
}

std::size_t LargestBucket(const BucketBounds& bounds) {
    std::size_t largest = 0;
    for (std::size_t value = 0; value < kByteValues; ++value)
        largest = std::max(largest, bounds[value + 1] - bounds[value]);
    return largest;
}

// The scatter: gives every key, in order, the next slot of its bucket, through place(key, slot).
template <class ByteOf, class Place>
void Scatter(const BucketBounds& starts, std::size_t count, ByteOf byteOf, Place place) {
    std::array<std::size_t, kByteValues> next{};
    std::copy_n(starts.begin(), kByteValues, next.begin());
    for (std::size_t k = 0; k < count; ++k) place(k, next[byteOf(k)]++);
}

// Calls visit(start, count) for every bucket that holds keys.
template <class Visit>
void ForEachBucket(const BucketBounds& bounds, Visit visit) {
    for (std::size_t value = 0; value < kByteValues; ++value)
        if (bounds[value + 1] > bounds[value]) visit(bounds[value], bounds[value + 1] - bounds[value]);
}

// The name byte at a position from 0 to 11, as the key holds it.
std::size_t PrefixByte(const SortKey& key, std::size_t position) {
    const std::uint64_t word = position < sizeof key.head ? key.head : key.rest;
    return static_cast<std::size_t>(word >> (56 - 8 * (position % sizeof key.head))) & 0xFF;
}

// The first byte of the name prefix at which some of count keys differs from the first one; none
// (std::nullopt) when all their prefixes are equal.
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

void ComparisonSort(SortKey* first, std::size_t count, const SymbolRecord* records) {
    std::sort(first, first + count, [records](const SortKey& a, const SortKey& b) { return SortsBefore(a, b, records); });
}

// Equal prefixes: equal whole names, the most common case (the same instrument on many accounts),
// are already in the order of their positions, which every pass of the sort keeps.
void SortEqualPrefixes(SortKey* first, std::size_t count, const SymbolRecord* records) {
    if (IsLongName(*first))
        std::sort(first, first + count,
                  [records](const SortKey& a, const SortKey& b) { return LongNameBefore(a, b, records); });
}

// A bucket to sort: where its keys stand, as many slots of the other array, which its pass
// scatters them into, and whether its sorted keys are to end there instead.
struct Bucket {
    SortKey* keys;
    SortKey* other;
    std::size_t count;
    bool endsInOther;
};

// The MSD radix sort of one bucket: a pass over it, then each of the buckets it made, sorted where
// the pass put it, with the bucket's own slots as their other array.
void RadixSort(const Bucket& bucket, const SymbolRecord* records) {
    const std::optional<std::size_t> differing =
        bucket.count < kSmallBucket ? std::nullopt : FirstDifferingByte(bucket.keys, bucket.count);
    if (!differing) {
        if (bucket.count < kSmallBucket)
            ComparisonSort(bucket.keys, bucket.count, records);
        else
            SortEqualPrefixes(bucket.keys, bucket.count, records);
        if (bucket.endsInOther) std::copy_n(bucket.keys, bucket.count, bucket.other);
        return;
    }
    const std::size_t position = *differing;
    const auto byteOf = [&bucket, position](std::size_t k) { return PrefixByte(bucket.keys[k], position); };
    const BucketBounds bounds = CountIntoBuckets(bucket.count, byteOf);
    Scatter(bounds, bucket.count, byteOf,
            [&bucket](std::size_t k, std::size_t slot) { bucket.other[slot] = bucket.keys[k]; });
    ForEachBucket(bounds, [&](std::size_t start, std::size_t count) {
        RadixSort({bucket.other + start, bucket.keys + start, count, !bucket.endsInOther}, records);
    });
}

// A name's first byte as its key holds it.
std::size_t FirstNameByte(const SymbolRecord& record) {
    return static_cast<unsigned char>(record.bytes[0]) ^ std::size_t{0x80};
}

// Shorter lists are sorted sooner than threads start.
constexpr std::size_t kThreadedFrom = std::size_t{1} << 16;
constexpr std::size_t kMostThreads = 8;

std::size_t ThreadsFor(std::size_t count) { return count < kThreadedFrom ? 1 : Threads::Available(kMostThreads); }

// The first name bytes of one chunk of the records, numbered from the chunk's first record.
struct ChunkFirstBytes {
    const SymbolRecord* records;
    Range chunk;
    std::size_t operator()(std::size_t k) const { return FirstNameByte(records[chunk.first + k]); }
};

// The first pass's histogram of one chunk of the records, as the bounds of its buckets.
BucketBounds CountChunk(const SymbolRecord* records, Range chunk) {
    return CountIntoBuckets(chunk.last - chunk.first, ChunkFirstBytes{records, chunk});
}

// Where the first pass puts the keys: the bounds of the buckets of all keys, and where each chunk's
// keys begin in each bucket, after the bucket's keys of the chunks before it.
struct FirstPassLayout {
    BucketBounds buckets;
    std::vector<BucketBounds> chunkStarts;
};

FirstPassLayout LayOutChunks(const std::vector<BucketBounds>& chunkCounts) {
    const std::size_t chunks = chunkCounts.size();
    FirstPassLayout layout{{}, std::vector<BucketBounds>(chunks)};
    std::size_t next = 0;
    for (std::size_t value = 0; value < kByteValues; ++value) {
        layout.buckets[value] = next;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            layout.chunkStarts[chunk][value] = next;
            next += chunkCounts[chunk][value + 1] - chunkCounts[chunk][value];
        }
    }
    layout.buckets[kByteValues] = next;
    return layout;
}

// The first pass's scatter of one chunk: each key is made straight into its slot.
void ScatterChunk(const SymbolRecord* records, Range chunk, const BucketBounds& starts, SortKey* keys) {
    Scatter(starts, chunk.last - chunk.first, ChunkFirstBytes{records, chunk},
            [records, chunk, keys](std::size_t k, std::size_t slot) {
                keys[slot] = MakeKey(records[chunk.first + k], chunk.first + k);
            });
}

// The first pass's buckets that hold keys, the largest first.
std::vector<Range> BucketsLargestFirst(const BucketBounds& bounds) {
    std::vector<Range> buckets;
    ForEachBucket(bounds,
                  [&buckets](std::size_t start, std::size_t count) { buckets.push_back({start, start + count}); });
    std::sort(buckets.begin(), buckets.end(),
              [](const Range& a, const Range& b) { return a.last - a.first > b.last - b.first; });
    return buckets;
}

// The buckets of the first pass sorted by the threads from a shared queue. With one thread every
// bucket goes through the front of the scratch buffer, which is as long as the largest bucket;
// with several, each bucket goes through the slots of the buffer that match its own.
class BucketQueue {
public:
    BucketQueue(KeyList& keys, const BucketBounds& bounds, std::size_t count, std::size_t threads,
                const SymbolRecord* records)
        : keys_(keys.data()), scratch_(keys.data() + count), threads_(threads), records_(records),
          buckets_(BucketsLargestFirst(bounds)) {}

    void SortAll() {
        Threads::ForkJoin(threads_, [this](std::size_t) { SortUntilEmpty(); });
    }

private:
    void SortUntilEmpty() {
        for (std::size_t taken = next_++; taken < buckets_.size(); taken = next_++) {
            const Range bucket = buckets_[taken];
            SortKey* const other = threads_ == 1 ? scratch_ : scratch_ + bucket.first;
            RadixSort({keys_ + bucket.first, other, bucket.last - bucket.first, false}, records_);
        }
    }

    SortKey* const keys_;
    SortKey* const scratch_;
    const std::size_t threads_;
    const SymbolRecord* const records_;
    const std::vector<Range> buckets_;
    std::atomic<std::size_t> next_{0};
};

}  // namespace

struct KeySort::Layout {
    std::size_t threads;
    FirstPassLayout firstPass;
};

// The first pass goes over the records: each key is made straight into the bucket of its name's
// first byte. Then the keys' memory needs a scratch buffer behind the keys for the passes of the
// sort to scatter keys into: as long as the largest bucket when one thread sorts, as all keys when
// several do. Getting it before the sort begins means that a failure comes before any record has
// moved.
KeySort::KeySort(const SymbolList& records) : records_(records) {
    const std::size_t count = records.size();
    const std::size_t threads = ThreadsFor(count);
    std::vector<BucketBounds> chunkCounts(threads);
    Threads::ForkJoin(threads, [&](std::size_t chunk) {
        chunkCounts[chunk] = CountChunk(records.data(), Threads::ChunkOf(chunk, threads, count));
    });
    layout_ = std::make_unique<Layout>(Layout{threads, LayOutChunks(chunkCounts)});
    keys_.resize(count + (threads > 1 ? count : LargestBucket(layout_->firstPass.buckets)));
}

KeySort::~KeySort() = default;

void KeySort::Sort() {
    const std::size_t count = records_.size();
    const std::size_t threads = layout_->threads;
    Threads::ForkJoin(threads, [&](std::size_t chunk) {
        ScatterChunk(records_.data(), Threads::ChunkOf(chunk, threads, count), layout_->firstPass.chunkStarts[chunk],
                     keys_.data());
    });
    BucketQueue(keys_, layout_->firstPass.buckets, count, threads, records_.data()).SortAll();
}

// Source k is made over bytes 4k to 4k + 3, which lie within key k / 4. That key comes no later
// than key k, whose position is read just before, so no source is written over a key whose
// position has not been read yet. Each source begins its life there by placement new, as a number
// of its own in the memory the keys leave.
std::uint32_t* SourcesOverKeys(KeyList& keys, std::size_t count) {
    const SortKey* const sorted = keys.data();
    auto* const area = reinterpret_cast<std::byte*>(keys.data());
    for (std::size_t k = 0; k < count; ++k) {
        const auto position = static_cast<std::uint32_t>(sorted[k].rest & kPositionBits);
        ::new (static_cast<void*>(area + k * sizeof(std::uint32_t))) std::uint32_t(position);
    }
    return std::launder(reinterpret_cast<std::uint32_t*>(area));
}
