// The name order and plain mode's ordering on lists long enough for what only they reach: names
// compared eight bytes at a time, keys sorted in long runs, and records moved in place along
// every shape of cycle the sorting permutation can have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/ordering.h"
#include "app/symbol_name.h"
#include "support/name_oracle.h"
#include "support/symbol_records.h"

namespace {

using Testing::MakeRecord;
using Testing::OracleKey;
using Testing::OracleOrder;
using Testing::RecordBytes;

class Names {
public:
    explicit Names(std::uint32_t seed) : random_(seed) {}

    std::size_t Below(std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_); }

    // Few letters, so that equal names and shared beginnings are common; high bytes among them.
    char Letter() { return kLetters[Below(sizeof kLetters - 1)]; }

    // Any length from none to all 128 bytes (no NUL at all), so that names end, and differ, at
    // every byte of a word and in every word.
    std::string Name() {
        std::string name(Below(kSymbolRecordSize + 1), ' ');
        for (char& letter : name) letter = Letter();
        return name;
    }

    // Mostly short names, as instruments have, now and then one of any length.
    std::string ShortName() {
        if (Below(8) == 0) return Name();
        std::string name(Below(11), ' ');
        for (char& letter : name) letter = Letter();
        return name;
    }

private:
    static constexpr char kLetters[] = "EUR.m#\x80\xC0\xFF";
    std::mt19937 random_;
};

int Sign(int value) { return (value > 0) - (value < 0); }

// A second name that is the first one changed at one place, cut short there, or left equal.
std::string Variant(Names& names, std::string name) {
    const std::size_t at = names.Below(name.size() + 1);
    switch (names.Below(3)) {
    case 0:
        if (at < name.size()) name[at] = names.Letter();
        break;
    case 1:
        name.resize(at);
        break;
    default:
        break;
    }
    return name;
}

TEST(NameComparison, AgreesWithTheOracleAtEveryByteOfEveryWord) {
    Names names(8128);
    for (int pair = 0; pair < 20000; ++pair) {
        const std::string first = names.Name();
        const std::string second = Variant(names, first);
        const SymbolRecord a = MakeRecord(first, 1);
        const SymbolRecord b = MakeRecord(second, 2);
        const std::vector<signed char> keyA = OracleKey(a);
        const std::vector<signed char> keyB = OracleKey(b);
        const int expected = keyA < keyB ? -1 : (keyB < keyA ? 1 : 0);
        ASSERT_EQ(Sign(CompareSymbolNames(a, b)), expected) << first.size() << " / " << second.size();
        ASSERT_EQ(Sign(CompareSymbolNames(b, a)), -expected);
    }
}

// Each record carries its file position in its last bytes, so that any two records differ and a
// broken file order among equal names shows.
SymbolList NumberedRecords(Names& names, std::uint32_t count) {
    SymbolList records;
    for (std::uint32_t position = 0; position < count; ++position) {
        SymbolRecord record = MakeRecord(names.ShortName(), static_cast<std::uint8_t>(position));
        std::memcpy(record.bytes + kSymbolRecordSize - sizeof position, &position, sizeof position);
        records.push_back(record);
    }
    return records;
}

// Lists of mostly short names, many of them equal, in random file order.
class LongList : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LongList, SortsIntoTheOraclesOrder) {
    Names names(GetParam());
    SymbolList records = NumberedRecords(names, GetParam());
    const SymbolList expected = OracleOrder(records);
    SortSymbolRecords(records);
    EXPECT_TRUE(RecordBytes(records) == RecordBytes(expected));
}

// From 65 536 records on, several threads order the list.
INSTANTIATE_TEST_SUITE_P(Counts, LongList,
                         testing::Values(2u, 17u, 1000u, 1024u, 1025u, 4096u, 4097u, 16385u, 20000u, 65535u, 65536u,
                                         100000u));

// ---- Every shape of cycle -------------------------------------------------------------------

// The records of count distinct names, in name order.
SymbolList DistinctInOrder(std::uint32_t count, std::uint32_t seed) {
    Names names(seed);
    std::set<std::string> seen;
    SymbolList records;
    while (records.size() < count) {
        const std::string name = names.Name();
        if (seen.insert(name).second) records.push_back(MakeRecord(name, static_cast<std::uint8_t>(records.size())));
    }
    return OracleOrder(records);
}

using Permutation = std::vector<std::uint32_t>;  // where each record of the sorted list stands in the file

Permutation Identity(std::uint32_t count) {
    Permutation places(count);
    std::iota(places.begin(), places.end(), 0u);
    return places;
}

// Sattolo's shuffle: every record in one cycle through all of them.
Permutation OneCycle(std::uint32_t count) {
    Permutation places = Identity(count);
    std::mt19937 random(count);
    for (std::uint32_t i = count - 1; i > 0; --i)
        std::swap(places[i], places[std::uniform_int_distribution<std::uint32_t>(0, i - 1)(random)]);
    return places;
}

// Cycles of length cycle over neighbouring places, the last one shorter.
Permutation ShortCycles(std::uint32_t count, std::uint32_t cycle) {
    Permutation places = Identity(count);
    for (std::uint32_t first = 0; first < count; first += cycle)
        std::rotate(places.begin() + first, places.begin() + first + 1, places.begin() + std::min(first + cycle, count));
    return places;
}

Permutation Reversed(std::uint32_t count) {
    Permutation places = Identity(count);
    std::reverse(places.begin(), places.end());
    return places;
}

Permutation Shuffled(std::uint32_t count) {
    Permutation places = Identity(count);
    std::shuffle(places.begin(), places.end(), std::mt19937(count + 1));
    return places;
}

// One long cycle over every other place, the places between them left where they are.
Permutation CycleAmongFixedPlaces(std::uint32_t count) {
    Permutation places = Identity(count);
    const Permutation cycle = OneCycle(count / 2);
    for (std::uint32_t i = 0; i < cycle.size(); ++i) places[2 * i] = 2 * cycle[i];
    return places;
}

struct CycleShape {
    std::string label;
    std::uint32_t count;
    std::function<Permutation(std::uint32_t)> places;
};

void PrintTo(const CycleShape& shape, std::ostream* out) { *out << shape.label << ", " << shape.count << " records"; }

class CyclesOfThePermutation : public testing::TestWithParam<CycleShape> {};

// The names are distinct, so that the sorting permutation is exactly the inverse of the shuffle.
// Lists short enough for the selection's passes are also held to the trace mode's order itself.
TEST_P(CyclesOfThePermutation, MoveEveryRecordWholeToItsPlace) {
    const SymbolList sorted = DistinctInOrder(GetParam().count, GetParam().count);
    const Permutation places = GetParam().places(GetParam().count);
    SymbolList file(sorted.size());
    for (std::uint32_t k = 0; k < sorted.size(); ++k) file[places[k]] = sorted[k];
    if (file.size() <= 200) {
        SilentTrace quiet;
        SymbolList working = file;
        SymbolList selected(file.size());
        OrderSymbolRecords(working, selected, quiet);
        ASSERT_EQ(RecordBytes(selected), RecordBytes(sorted));
    }
    SortSymbolRecords(file);
    EXPECT_TRUE(RecordBytes(file) == RecordBytes(sorted));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CyclesOfThePermutation,
    testing::Values(CycleShape{"Identity", 5000, Identity}, CycleShape{"OneLongCycle", 20000, OneCycle},
                    CycleShape{"OneCycleOfTwo", 2, OneCycle}, CycleShape{"OneCycleOfThree", 3, OneCycle},
                    CycleShape{"OneCycleOfSeventeen", 17, OneCycle}, CycleShape{"OneShortListCycle", 200, OneCycle},
                    CycleShape{"PairsSwappedInAShortList", 199, [](std::uint32_t n) { return ShortCycles(n, 2); }},
                    CycleShape{"PairsSwapped", 5001, [](std::uint32_t n) { return ShortCycles(n, 2); }},
                    CycleShape{"CyclesOfThree", 5000, [](std::uint32_t n) { return ShortCycles(n, 3); }},
                    CycleShape{"CyclesOfSeventeen", 5000, [](std::uint32_t n) { return ShortCycles(n, 17); }},
                    CycleShape{"Reversed", 4999, Reversed}, CycleShape{"Shuffled", 20000, Shuffled},
                    CycleShape{"ShuffledLongList", 70000, Shuffled},
                    CycleShape{"CycleAmongFixedPlaces", 6000, CycleAmongFixedPlaces}),
    [](const testing::TestParamInfo<CycleShape>& shape) { return shape.param.label; });

}  // namespace
