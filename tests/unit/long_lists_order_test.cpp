// The name order and the silent merge on lists long enough for what only they reach: names
// compared eight bytes at a time, and lists sorted in cached blocks and then in passes over the
// whole lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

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

// 1000 and 1024 stay within one block, the others need one, two or three passes over the whole
// lists, so that both an even and an odd number of passes come out in the ordered list.
class LongList : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LongList, MergesIntoTheOraclesOrder) {
    Names names(GetParam());
    SymbolList working = NumberedRecords(names, GetParam());
    const SymbolList expected = OracleOrder(working);
    SymbolList ordered(working.size());
    OrderSymbolRecords(working, ordered, false);
    EXPECT_TRUE(working.empty());
    EXPECT_TRUE(RecordBytes(ordered) == RecordBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Counts, LongList, testing::Values(1000u, 1024u, 1025u, 4096u, 4097u, 16385u, 20000u));

}  // namespace
