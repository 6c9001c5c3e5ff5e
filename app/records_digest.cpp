#include "records_digest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/threads.h"

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4F;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9;
constexpr std::uint64_t kFoldStart = 0x27D4EB2F165667C5;
// A stripe is four lanes of 8 bytes; a record is four whole stripes.
constexpr std::size_t kStripe = 32;
// Fewer blocks are hashed faster on one thread than threads are started.
constexpr std::size_t kThreadedFromBlocks = 8;
constexpr std::size_t kMostThreads = 8;

// Copied rather than cast, since the address need not be aligned for a 64-bit read.
std::uint64_t WordAt(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return std::rotl(lane + word * kPrime2, 31) * kPrime1; }

std::uint64_t Avalanche(std::uint64_t hash) {
    hash = (hash ^ (hash >> 33)) * kPrime2;
    hash = (hash ^ (hash >> 29)) * kPrime3;
    return hash ^ (hash >> 32);
}

// A block's hash over the pieces it arrives in: each lane multiplied and rotated on its own, so
// that the processor keeps them all in flight, over the whole stripes of every piece; the bytes
// left over from the last piece finish it.
class BlockHasher {
public:
    // Takes the whole stripes of the piece and returns where they end: the piece's end, but in the
    // block's last piece.
    const unsigned char* Stripes(const unsigned char* at, const unsigned char* end) {
        // In locals, which the bytes cannot alias, so that the lanes stay in registers.
        std::array<std::uint64_t, 4> lanes = lanes_;
        const unsigned char* const start = at;
        for (; static_cast<std::size_t>(end - at) >= kStripe; at += kStripe)
            for (std::size_t lane = 0; lane < lanes.size(); ++lane) lanes[lane] = Round(lanes[lane], WordAt(at + 8 * lane));
        lanes_ = lanes;
        length_ += static_cast<std::size_t>(at - start);
        return at;
    }

    // The hash, with the bytes left over from the last piece.
    std::uint64_t Finish(const unsigned char* at, const unsigned char* end) const {
        std::uint64_t hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                             std::rotl(lanes_[3], 18) + length_ + static_cast<std::size_t>(end - at);
        for (; end - at >= 8; at += 8) hash = std::rotl(hash ^ Round(0, WordAt(at)), 27) * kPrime1 + kPrime3;
        for (; at < end; ++at) hash = std::rotl(hash ^ (*at * kPrime3), 11) * kPrime1;
        return Avalanche(hash);
    }

private:
    std::array<std::uint64_t, 4> lanes_ = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::size_t length_ = 0;
};

std::uint64_t BlockHash(const unsigned char* at, std::size_t count) {
    BlockHasher hasher;
    return hasher.Finish(hasher.Stripes(at, at + count), at + count);
}

// Rotating and multiplying between blocks makes their order count; a plain XOR would miss two
// swapped blocks.
std::uint64_t Folded(std::uint64_t digest, std::uint64_t block) {
    return std::rotl(digest ^ block, 27) * kPrime1 + 0x85EBCA77C2B2AE63;
}

// Rounds up: 1 byte makes one block, 1 MiB and 1 byte make two, and 0 bytes make none, which
// leaves the digest at kFoldStart.
std::size_t BlocksOf(std::size_t count) { return (count + kRecordsDigestBlock - 1) / kRecordsDigestBlock; }

std::uint64_t HashOfBlock(const unsigned char* bytes, std::size_t count, std::size_t block) {
    const std::size_t first = block * kRecordsDigestBlock;
    // The block must be below BlocksOf(count), or count - first would wrap around.
    return BlockHash(bytes + first, std::min(kRecordsDigestBlock, count - first));
}

// The digest of the records is their blocks' hashes folded in the blocks' order.
std::uint64_t FoldedHashes(const std::vector<std::uint64_t>& hashes) {
    std::uint64_t digest = kFoldStart;
    for (const std::uint64_t hash : hashes) digest = Folded(digest, hash);
    return digest;
}

}  // namespace

std::uint64_t RecordsDigest(const void* bytes, std::size_t count) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    const std::size_t blocks = BlocksOf(count);
    std::vector<std::uint64_t> hashes(blocks);
    const std::size_t threads = blocks < kThreadedFromBlocks ? 1 : Threads::Available(kMostThreads);
    Threads::ForkJoin(threads, [&](std::size_t thread) {
        const Threads::Range chunk = Threads::ChunkOf(thread, threads, blocks);
        for (std::size_t block = chunk.first; block < chunk.last; ++block)
            hashes[block] = HashOfBlock(at, count, block);
    });
    return FoldedHashes(hashes);
}

std::uint64_t RecordsDigest(const SymbolList& records) {
    return RecordsDigest(records.data(), records.size() * kSymbolRecordSize);
}

namespace {

// A few blocks are read on the calling thread in pieces that its cache holds, each hashed as it
// arrives: fresh memory for a whole block, and threads to share the hashing, would cost more than
// they save. The pieces are whole stripes, so that only a block's last one leaves bytes over.
constexpr std::size_t kPiece = 256 * 1024;
static_assert(kRecordsDigestBlock % kPiece == 0 && kPiece % kStripe == 0);

std::uint64_t DigestOfReadsInPieces(std::uint64_t count, const ReadBlock& read) {
    const auto bytes = static_cast<std::size_t>(count);
    const std::unique_ptr<unsigned char[]> buffer =
        std::make_unique_for_overwrite<unsigned char[]>(std::min(bytes, kPiece));
    unsigned char* const piece = buffer.get();
    std::vector<std::uint64_t> hashes;
    for (std::size_t blockStart = 0; blockStart < bytes; blockStart += kRecordsDigestBlock) {
        const std::size_t blockEnd = std::min(bytes, blockStart + kRecordsDigestBlock);
        BlockHasher hasher;
        for (std::size_t at = blockStart; at < blockEnd; at += kPiece) {
            const std::size_t size = std::min(kPiece, blockEnd - at);
            read(piece, static_cast<std::uint32_t>(size));
            const unsigned char* const rest = hasher.Stripes(piece, piece + size);
            if (at + size == blockEnd) hashes.push_back(hasher.Finish(rest, piece + size));
        }
    }
    return FoldedHashes(hashes);
}

// Reading a block takes about half as long as hashing it: a few threads take turns at the reads,
// one after the other in the file's order, each hashing the block it read, in memory of its own
// that its processor's cache still holds, while the next thread reads.
std::uint64_t DigestOfReadsOnThreads(std::uint64_t count, const ReadBlock& read) {
    constexpr std::size_t kReadingThreads = 4;
    const std::size_t blocks = BlocksOf(static_cast<std::size_t>(count));
    std::vector<std::uint64_t> hashes(blocks);
    std::mutex turn;
    std::size_t next = 0;  // the block to read next, under turn
    std::exception_ptr failure;
    const std::size_t threads = std::min(blocks, Threads::Available(kReadingThreads));
    // Kept while the turn is held, so that no read follows a failed one.
    const auto fail = [&] {
        if (!failure) failure = std::current_exception();
    };
    Threads::ForkJoin(threads, [&](std::size_t) {
        std::unique_ptr<unsigned char[]> buffer;
        try {
            buffer = std::make_unique_for_overwrite<unsigned char[]>(kRecordsDigestBlock);
        } catch (...) {
            const std::lock_guard<std::mutex> reading(turn);
            return fail();
        }
        // Its pages are had before the first turn, not while the other threads wait for the read.
        std::memset(buffer.get(), 0, kRecordsDigestBlock);
        for (;;) {
            std::size_t block = 0;
            std::size_t size = 0;
            {
                const std::lock_guard<std::mutex> reading(turn);
                if (failure || next == blocks) return;
                block = next++;
                size = static_cast<std::size_t>(
                    std::min<std::uint64_t>(count - std::uint64_t{block} * kRecordsDigestBlock, kRecordsDigestBlock));
                try {
                    read(buffer.get(), static_cast<std::uint32_t>(size));
                } catch (...) {
                    return fail();
                }
            }
            hashes[block] = BlockHash(buffer.get(), size);
        }
    });
    if (failure) std::rethrow_exception(failure);
    return FoldedHashes(hashes);
}

}  // namespace

std::uint64_t RecordsDigestOfReads(std::uint64_t count, const ReadBlock& read) {
    return BlocksOf(static_cast<std::size_t>(count)) < kThreadedFromBlocks ? DigestOfReadsInPieces(count, read)
                                                                            : DigestOfReadsOnThreads(count, read);
}
