// The digest of record bytes that the sorting backup keeps and the check before the write compares:
// it tells every byte and every order, and it is the same whether the bytes are hashed in memory
// (on several threads when they are many) or arrive in pieces as they are read again from a file.
#include "app/records_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/symbol_records.h"

namespace {

const SymbolList kRecords = Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
const SymbolList kSorted = {kRecords[5], kRecords[3], kRecords[2], kRecords[1], kRecords[4], kRecords[0]};

// Bytes that differ from block to block and within each, as records of different names do.
std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint64_t state = 0x2545F4914F6CDD1D;
    for (char& byte : bytes) {
        state = state * 6364136223846793005 + 1442695040888963407;
        byte = static_cast<char>(state >> 56);
    }
    return bytes;
}

// The bytes as reads from a file bring them, in order; the sizes of the reads are kept.
class Reads {
public:
    explicit Reads(const std::string& bytes) : bytes_(bytes) {}
    void operator()(void* into, std::uint32_t count) {
        ASSERT_LE(done_ + count, bytes_.size());
        std::memcpy(into, bytes_.data() + done_, count);
        done_ += count;
        sizes_.push_back(count);
    }
    std::size_t Done() const { return done_; }
    const std::vector<std::uint32_t>& Sizes() const { return sizes_; }

private:
    const std::string& bytes_;
    std::size_t done_ = 0;
    std::vector<std::uint32_t> sizes_;
};

TEST(RecordsDigest, TellsOrderAndEveryLength) {
    EXPECT_NE(RecordsDigest(kRecords), RecordsDigest(kSorted));
    const std::string bytes = Testing::RecordBytes(kRecords);
    for (const std::size_t length : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 767u})
        EXPECT_NE(RecordsDigest(bytes.data(), length), RecordsDigest(bytes.data(), length + 1)) << length;
}

// Nine blocks and a bit are hashed on several threads; a changed byte anywhere, at a block's
// edges too, and two whole blocks swapped, change the digest.
TEST(RecordsDigest, TellsEveryByteAndTheOrderOfTheBlocks) {
    const std::string bytes = Bytes(9 * kRecordsDigestBlock + 40);
    const std::uint64_t digest = RecordsDigest(bytes.data(), bytes.size());
    for (const std::size_t at : {std::size_t{0}, kRecordsDigestBlock - 1, kRecordsDigestBlock,
                                 5 * kRecordsDigestBlock + 77, 9 * kRecordsDigestBlock, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_NE(RecordsDigest(changed.data(), changed.size()), digest) << "byte " << at;
    }
    std::string swapped = bytes;
    std::swap_ranges(swapped.begin(), swapped.begin() + kRecordsDigestBlock, swapped.begin() + 3 * kRecordsDigestBlock);
    EXPECT_NE(RecordsDigest(swapped.data(), swapped.size()), digest);
}

// Read again in order, a few blocks in pieces on the calling thread and more one block a read on
// the threads that take turns at the reads, the bytes give the digest they give in memory; no read
// takes more than a block or cuts a record.
TEST(RecordsDigest, ReadAgainAsInMemory) {
    const struct {
        const char* what;
        std::size_t bytes;
    } cases[] = {
        {"nothing", 0},
        {"a trailer's 40 bytes", 40},
        {"one record", 128},
        {"one whole block", kRecordsDigestBlock},
        {"a block and a record", kRecordsDigestBlock + 128},
        {"seven blocks and a bit, in pieces", 7 * kRecordsDigestBlock + 40},
        {"nine blocks and a bit, on several threads", 9 * kRecordsDigestBlock + 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Bytes(c.bytes);
        Reads reads(bytes);
        EXPECT_EQ(RecordsDigestOfReads(bytes.size(), std::ref(reads)), RecordsDigest(bytes.data(), bytes.size()));
        EXPECT_EQ(reads.Done(), bytes.size());
        std::size_t done = 0;
        for (std::size_t read = 0; read + 1 < reads.Sizes().size(); ++read) {
            const std::size_t size = reads.Sizes()[read];
            EXPECT_EQ(size % kSymbolRecordSize, 0u) << "read " << read;
            EXPECT_LE(done % kRecordsDigestBlock + size, kRecordsDigestBlock) << "read " << read;
            done += size;
        }
    }
}

// A read that fails ends the digest with its failure, and no read follows it.
TEST(RecordsDigest, AFailedReadIsThrown) {
    const std::string bytes = Bytes(12 * kRecordsDigestBlock);
    for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{11}}) {
        SCOPED_TRACE(failing);
        std::size_t reads = 0;
        const auto read = [&](void*, std::uint32_t) {
            if (reads++ == failing) throw std::string("read failed");
        };
        EXPECT_THROW(RecordsDigestOfReads(bytes.size(), read), std::string);
        EXPECT_EQ(reads, failing + 1);
    }
}

}  // namespace
