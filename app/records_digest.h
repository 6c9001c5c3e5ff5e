// A block hash of the records' bytes: each block of 1 MiB hashed on its own in the manner of
// xxHash64 (four lanes of 64-bit words multiplied and rotated, then the bytes left over, then the
// avalanche), and the blocks' hashes folded in order. Any torn, changed or moved piece changes it,
// and it costs little beside a read or a write of the same bytes. Being made of blocks, the
// records in memory are hashed on several threads, and the records read again from a file one
// block per read give the same digest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "symbol_record.h"

// 8 192 whole records.
constexpr std::size_t kRecordsDigestBlock = 1024 * 1024;

// The digest of bytes in memory; a long run of them is hashed on several threads.
std::uint64_t RecordsDigest(const void* bytes, std::size_t count);
std::uint64_t RecordsDigest(const SymbolList& records);

// The same digest of bytes that arrive in pieces, each of whole blocks but the last.
class RecordsDigestOfPieces {
public:
    RecordsDigestOfPieces();
    void Add(const void* piece, std::size_t count);
    std::uint64_t Value() const { return digest_; }

private:
    std::uint64_t digest_;
};
