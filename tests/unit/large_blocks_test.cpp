// The memory of the record lists: small lists come from the heap, lists of megabytes from blocks
// of their own, and every size must hold, keep through a resize and give back its records alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "app/symbol_record.h"
#include "platform/sys.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

SymbolRecord Marked(std::size_t index) {
    SymbolRecord record{};
    for (std::size_t at = 0; at < kSymbolRecordSize; at += 8) record.bytes[at] = static_cast<char>(index + at);
    return record;
}

bool HoldsMarks(const SymbolList& list, std::size_t count) {
    for (std::size_t index : {std::size_t{0}, count / 2, count - 1})
        for (std::size_t at = 0; at < kSymbolRecordSize; at += 8)
            if (list[index].bytes[at] != static_cast<char>(index + at)) return false;
    return true;
}

void Mark(SymbolList& list, std::size_t count) {
    for (std::size_t index : {std::size_t{0}, count / 2, count - 1}) list[index] = Marked(index);
}

TEST(LargeBlocks, ListsAroundTheLargeBlockSizesHoldTheirRecordsThroughAResize) {
    const std::size_t counts[] = {1, 4 * kMiB / kSymbolRecordSize - 1, 4 * kMiB / kSymbolRecordSize,
                                  4 * kMiB / kSymbolRecordSize + 1, (9 * kMiB + 4096) / kSymbolRecordSize + 3};
    for (std::size_t count : counts) {
        SymbolList list(count);
        Mark(list, count);
        EXPECT_TRUE(HoldsMarks(list, count)) << count << " records";
        list.resize(count * 2 + 1);
        EXPECT_TRUE(HoldsMarks(list, count)) << count << " records, after growing";
    }
}

TEST(LargeBlocks, MemoryNoSystemHasIsABadAlloc) {
    EXPECT_THROW(Sys::Allocate(SIZE_MAX / 2), std::bad_alloc);
    EXPECT_THROW(Sys::Allocate(SIZE_MAX - 1), std::bad_alloc);
}

}  // namespace
