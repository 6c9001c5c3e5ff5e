// A block hash of the records' bytes: each block of 1 MiB hashed on its own in the manner of
// xxHash64 (four lanes of 64-bit words multiplied and rotated, then the bytes left over, then the
// avalanche), and the blocks' hashes folded in order. Any torn, changed or moved piece changes it,
// and it costs little beside a read or a write of the same bytes. Being made of blocks, the
// records in memory are hashed on several threads, and the records read again from a file give
// the same digest, hashed as they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "symbol_record.h"

// 8 192 whole records.
constexpr std::size_t kRecordsDigestBlock = 1024 * 1024;

// The digest of bytes in memory; a long run of them is hashed on several threads.
std::uint64_t RecordsDigest(const void* bytes, std::size_t count);
std::uint64_t RecordsDigest(const SymbolList& records);

// Reads the next block of the bytes into memory, in order, or throws.
using ReadBlock = std::function<void(void* into, std::uint32_t count)>;

// The same digest of count bytes that read brings in order, never two reads at once: a few blocks
// on the calling thread in pieces of 256 KiB, each hashed as it arrives; more one block a read,
// though not all on the calling thread: a few threads take turns at the reads, each hashing the
// block it read while the next is read. What a read throws is thrown once every thread has ended.
std::uint64_t RecordsDigestOfReads(std::uint64_t count, const ReadBlock& read);
