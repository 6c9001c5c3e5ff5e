// The moves of plain mode's ordering: every record to its slot, each once, whatever the shape of
// the permutation's cycles, on one thread for a short list and on several for a long one, whose
// cursors meet in the same cycles.
#include "app/cycle_permutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Record k holds its own number in every word, so that a record moved twice or torn shows.
SymbolList NumberedRecords(std::size_t count) {
    SymbolList records(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto number = static_cast<std::uint32_t>(k);
        for (std::size_t at = 0; at < kSymbolRecordSize; at += sizeof number)
            std::memcpy(records[k].bytes + at, &number, sizeof number);
    }
    return records;
}

struct Shape {
    const char* name;
    std::function<std::vector<std::uint32_t>(std::size_t)> sources;
};

std::vector<std::uint32_t> Identity(std::size_t count) {
    std::vector<std::uint32_t> sources(count);
    std::iota(sources.begin(), sources.end(), 0u);
    return sources;
}

const std::vector<Shape> kShapes = {
    {"in place already", Identity},
    {"shuffled", [](std::size_t count) {
         std::vector<std::uint32_t> sources = Identity(count);
         std::shuffle(sources.begin(), sources.end(), std::mt19937(400));
         return sources;
     }},
    {"one cycle through every slot", [](std::size_t count) {
         std::vector<std::uint32_t> sources = Identity(count);
         std::rotate(sources.begin(), sources.begin() + 1, sources.end());
         return sources;
     }},
    {"reversed, every cycle two slots", [](std::size_t count) {
         std::vector<std::uint32_t> sources = Identity(count);
         std::reverse(sources.begin(), sources.end());
         return sources;
     }},
    {"the halves swapped, each cycle across two threads' stretches", [](std::size_t count) {
         std::vector<std::uint32_t> sources = Identity(count);
         std::rotate(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(count / 2), sources.end());
         return sources;
     }},
};

TEST(PermuteInPlace, MovesEveryRecordToItsSlotOnce) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{1000}, std::size_t{200000}}) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(count) + " records");
            const SymbolList before = NumberedRecords(count);
            std::vector<std::uint32_t> sources = shape.sources(count);
            const std::vector<std::uint32_t> wanted = sources;
            SymbolList records = before;
            PermuteInPlace(records.data(), sources.data(), count);
            std::size_t wrong = 0;
            for (std::size_t k = 0; k < count; ++k)
                wrong += std::memcmp(records[k].bytes, before[wanted[k]].bytes, kSymbolRecordSize) != 0;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

}  // namespace
