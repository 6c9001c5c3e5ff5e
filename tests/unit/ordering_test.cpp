/*
 * Holds the two ways of ordering symbol records by name, the plain sort and the selection that
 * writes a trace table, to one result. The tests go through Order, which runs either way on its
 * own copy of a list and returns the records together with the recorded output. Names are compared
 * as signed bytes up to a NUL or the record's 128th byte, and equal names must stay in file order.
 * Small fixed lists pin the trace row by row; random, sorted and shared-stem lists are compared
 * between both ways and with an independent oracle.
 */
#include "app/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/symbol_name.h"
#include "support/name_oracle.h"
#include "support/recorder.h"
#include "support/symbol_records.h"
#include "support/trace_sinks.h"

namespace {

using Testing::MakeRecord;
using Testing::MakeRecords;
using Testing::OracleOrder;
using Testing::RecordBytes;

// Opens every step of the selection, not just the table: a list of three records has it three
// times, with no foot between the steps. In code page 1251 each Cyrillic letter is one byte, so
// the title line is as long as its borders.
const std::string kStepHeader =
    "+---------------------------------------------+\n"
    "|           СОРТИРОВКА ИНСТРУМЕНТОВ           |\n"
    "+---+------------+---+---+------------+---+---+\n"
    "| № |    NEW     |smb| № |    OLD     |smb|Ltr|\n"
    "+---+------------+---+---+------------+---+---+\n";
// Comes once, after the last step, and also when there was no step at all.
const std::string kOrderingFoot = "+---+------------+---+---+------------+---+---+\n\n";

struct Ordered {
    SymbolList records;
    std::string trace;
    bool workingEmptied;  // by the selection; plain mode orders the records where they are
};

// The list is taken by value because both ways change what they are given: the sort reorders it
// and the selection empties it. The caller's list stays as the file order to compare with.
Ordered Order(SymbolList working, bool trace) {
    // Made before either way runs, so that whatever they write is in its output; plain mode is
    // expected to write nothing.
    Testing::SystemRecorder recorder;
    if (!trace) {
        SortSymbolRecords(working);
        return {working, recorder.Output(), false};
    }
    // The selection fills places that already exist, so the target has its full size before the
    // call.
    SymbolList ordered(working.size());
    OrderSymbolRecords(working, ordered, Testing::TraceFor(true));
    return {ordered, recorder.Output(), working.empty()};
}

// ---- The name order -------------------------------------------------------------------------

struct NameOrderCase {
    std::string first;
    std::string second;
};

class NameOrder : public testing::TestWithParam<NameOrderCase> {};

// Both file orders are tried, since an ordering that did nothing would pass with the pair already
// in order, and one that always swapped would pass with it reversed.
TEST_P(NameOrder, FirstNameComesFirstInBothWaysOfOrdering) {
    const SymbolRecord first = MakeRecord(GetParam().first, 1);
    const SymbolRecord second = MakeRecord(GetParam().second, 2);
    EXPECT_LT(CompareSymbolNames(first, second), 0);
    EXPECT_GT(CompareSymbolNames(second, first), 0);
    // Whole records are compared, so a name moved without the rest of its record fails as well.
    const std::string expected = RecordBytes({first, second});
    for (const bool trace : {false, true}) {
        EXPECT_EQ(RecordBytes(Order({second, first}, trace).records), expected) << "trace " << trace;
        EXPECT_EQ(RecordBytes(Order({first, second}, trace).records), expected) << "trace " << trace;
    }
}

// In signed terms 0x80 is -128, 0xFF is -1 and the NUL is 0. So "\x80" precedes "\xFF", "\xFF"
// precedes the empty name, and "ABЖ", whose third byte 0xC6 is -58, precedes "AB", whose third
// byte is the NUL. The pairs of 127 and 128 letters are decided only at the record's last byte.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NameOrder,
    testing::Values(NameOrderCase{"EURUSD", "EURUSDm"},   // the NUL, 0, is below m
                    NameOrderCase{"EURUSD.m", "EURUSDm"}, // 0x2E before 0x6D
                    NameOrderCase{"#AAPL", "AUDCAD"}, NameOrderCase{"EUR", "EURUSD"},
                    NameOrderCase{"GOLD", "Gold"}, NameOrderCase{"EURUSD", "eurusd"},
                    NameOrderCase{"US500.CASH", "US500CASH"},
                    // Bytes 0x80-0xFF are negative: a Cyrillic continuation comes before the
                    // shorter name, which comes before any ASCII continuation.
                    NameOrderCase{"ABЖ", "AB"}, NameOrderCase{"AB", "ABC"},
                    NameOrderCase{"Сбербанк", "#AAPL"}, NameOrderCase{"Газпром", "AUDCAD"},
                    NameOrderCase{"Яндекс", "1INCH"}, NameOrderCase{"\x80", "\xFF"},
                    NameOrderCase{"\xFF", "\x01"}, NameOrderCase{"\xFF", ""}, NameOrderCase{"", "A"},
                    NameOrderCase{std::string(127, 'A'), std::string(128, 'A')},
                    NameOrderCase{std::string(127, 'A') + "B", std::string(127, 'A') + "C"}));

TEST(SymbolName, EndsAtTheNulOrAtTheRecordsEnd) {
    EXPECT_EQ(SymbolName(MakeRecord("EURUSD", 1)), "EURUSD");
    EXPECT_EQ(SymbolName(MakeRecord("", 1)), "");
    EXPECT_EQ(SymbolName(MakeRecord(std::string(200, 'X'), 1)), std::string(128, 'X'));
    // Index 128 is one past the record; it reads as a NUL, so a name that fills the record still
    // has an end.
    EXPECT_EQ(NameByte(MakeRecord(std::string(200, 'X'), 1), 128), '\0');
}

TEST(SymbolName, RecordsWithoutNulAreEqualOnlyWhenAllTheirBytesAre) {
    const std::string full(128, 'Q');
    EXPECT_EQ(CompareSymbolNames(MakeRecord(full, 1), MakeRecord(full, 2)), 0);
    // The names differ only at index 127, P against Q, so a comparison that stopped a byte early
    // would call them equal.
    EXPECT_LT(CompareSymbolNames(MakeRecord(full.substr(0, 127) + "P", 1), MakeRecord(full, 2)), 0);
}

// ---- The selection, pass by pass --------------------------------------------------------------

TEST(Selection, WorkedExampleMakesExactlyItsPasses) {
    // Each row shows the step, the best name so far, the position and name compared with it, and
    // the letter index. In step 0 EURUSD beats GBPUSD at letter 0, takes its place on the left and
    // gets one more row, at letter 1, against itself. EURGBP then agrees with it on letters 0 to
    // 2, wins at letter 3, G below U, and likewise gets a row at letter 4. The winner leaves the
    // list, so step 1 has two records and step 2 has one.
    const SymbolList file = MakeRecords({"GBPUSD", "EURUSD", "EURGBP"});
    const Ordered result = Order(file, true);
    const std::string expected = kStepHeader +
                                 "|  0|      GBPUSD|  G|  0|      GBPUSD|  G|  0|\n"
                                 "|  0|      GBPUSD|  G|  1|      EURUSD|  E|  0|\n"
                                 "|  0|      EURUSD|  U|  1|      EURUSD|  U|  1|\n"
                                 "|  0|      EURUSD|  E|  2|      EURGBP|  E|  0|\n"
                                 "|  0|      EURUSD|  U|  2|      EURGBP|  U|  1|\n"
                                 "|  0|      EURUSD|  R|  2|      EURGBP|  R|  2|\n"
                                 "|  0|      EURUSD|  U|  2|      EURGBP|  G|  3|\n"
                                 "|  0|      EURGBP|  B|  2|      EURGBP|  B|  4|\n" +
                                 kStepHeader +
                                 "|  1|      GBPUSD|  G|  0|      GBPUSD|  G|  0|\n"
                                 "|  1|      GBPUSD|  G|  1|      EURUSD|  E|  0|\n"
                                 "|  1|      EURUSD|  U|  1|      EURUSD|  U|  1|\n" +
                                 kStepHeader + "|  2|      GBPUSD|  G|  0|      GBPUSD|  G|  0|\n" + kOrderingFoot;
    EXPECT_EQ(result.trace, expected);
    EXPECT_EQ(RecordBytes(result.records), RecordBytes({file[2], file[1], file[0]}));
    EXPECT_TRUE(result.workingEmptied);
}

// The header belongs to a step, and an empty list has none.
TEST(Selection, NoRecordsWritesOnlyTheFoot) {
    for (const bool trace : {false, true}) {
        const Ordered result = Order({}, trace);
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.trace, trace ? kOrderingFoot : "");
    }
}

// A step takes the record at position 0 as its first candidate and starts comparing at that same
// position, hence the row with one name on both sides.
TEST(Selection, OneRecordIsComparedWithItselfOnce) {
    const SymbolList file = MakeRecords({"XAUUSD"});
    const Ordered result = Order(file, true);
    EXPECT_EQ(result.trace, kStepHeader + "|  0|      XAUUSD|  X|  0|      XAUUSD|  X|  0|\n" + kOrderingFoot);
    EXPECT_EQ(RecordBytes(result.records), RecordBytes(file));
    EXPECT_TRUE(result.workingEmptied);
}

// An equal name does not replace the candidate, so the earliest record wins each step, and such a
// comparison takes a single row at letter 0. Four records give 4 + 3 + 2 + 1 = 10 rows, with
// positions counted from 0 again in each step.
TEST(Selection, EqualNamesKeepFileOrderAndEveryStepPassesOverThemAll) {
    const SymbolList file = MakeRecords({"EURUSD", "EURUSD", "EURUSD", "EURUSD"});
    std::string expected;
    for (std::uint32_t step = 0; step < file.size(); ++step) {
        expected += kStepHeader;
        for (std::size_t position = 0; position < file.size() - step; ++position)
            expected += "|  " + std::to_string(step) + "|      EURUSD|  E|  " + std::to_string(position) +
                        "|      EURUSD|  E|  0|\n";
    }
    expected += kOrderingFoot;
    for (const bool trace : {false, true}) {
        const Ordered result = Order(file, trace);
        EXPECT_EQ(RecordBytes(result.records), RecordBytes(file)) << "trace " << trace;
        if (trace) {
            EXPECT_EQ(result.trace, expected);
        }
    }
}

// ---- Both ways of ordering give the same records ------------------------------------------------

class RecordSets {
public:
    explicit RecordSets(std::uint32_t seed) : random_(seed) {}

    // Short names over few letters, so that duplicates and prefixes are common, with high bytes,
    // and now and then a record with no NUL at all, close to another one.
    SymbolList Random() {
        // From 0 to 40 records, so empty lists occur too, and the tags 1 to 40 stay distinct
        // within a list.
        SymbolList records(Below(41));
        std::uint8_t tag = 0;
        for (SymbolRecord& record : records) record = MakeRecord(RandomName(), ++tag);
        return records;
    }

private:
    // The limit must be at least 1: the distribution includes both its bounds, and limit - 1 would
    // wrap round for 0.
    std::size_t Below(std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_); }

    std::string RandomName() {
        static const std::string letters = "EUR.m#\x80\xC0\xE0\xFF";
        if (Below(12) == 0) {
            std::string full(128, 'Z');
            // Half of these names differ from the row of Z only in the last byte, where a
            // comparison has to go through the whole record; the others may change at any byte.
            full[Below(2) ? 127 : Below(128)] = letters[Below(letters.size())];
            return full;
        }
        // At most eight letters, so these names lie wholly within the first twelve bytes that
        // plain mode orders by.
        std::string name(Below(9), ' ');
        for (char& letter : name) letter = letters[Below(letters.size())];
        return name;
    }

    std::mt19937 random_;
};

// The oracle is needed as well, because an error common to both ways would pass their mutual
// comparison. A failed ASSERT leaves only this function, so the caller goes on with its next list.
void ExpectBothWaysAgree(const SymbolList& file) {
    const Ordered sorted = Order(file, false);
    const Ordered selected = Order(file, true);
    ASSERT_EQ(RecordBytes(sorted.records), RecordBytes(selected.records));
    ASSERT_EQ(RecordBytes(sorted.records), RecordBytes(OracleOrder(file)));
    ASSERT_TRUE(selected.workingEmptied);
}

TEST(BothWays, AgreeOnRandomRecordSets) {
    // One generator serves all the rounds, so each continues the sequence; a failure is found
    // again by its round number.
    RecordSets sets(20240601);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ExpectBothWaysAgree(sets.Random());
    }
}

TEST(BothWays, AgreeOnSortedReversedAndEqualSets) {
    SymbolList sorted;
    // The names are rows of 0 to 22 letters A, each a beginning of the longer ones. Those of more
    // than twelve letters share their first twelve bytes, and every length occurs two or three
    // times.
    for (std::uint8_t tag = 0; tag < 67; ++tag) sorted.push_back(MakeRecord(std::string(tag % 23, 'A'), tag));
    sorted = OracleOrder(sorted);
    // This turns round the records of equal names too, and their new order is then the file order
    // to keep. The right result is therefore not the sorted list, and the oracle works it out
    // afresh.
    SymbolList reversed(sorted.rbegin(), sorted.rend());
    SymbolList equal;
    for (std::uint8_t tag = 0; tag < 33; ++tag) equal.push_back(MakeRecord("EURUSD", tag));
    for (const SymbolList& file : {sorted, reversed, equal}) {
        SCOPED_TRACE(file.size());
        ExpectBothWaysAgree(file);
    }
    EXPECT_EQ(RecordBytes(Order(sorted, false).records), RecordBytes(sorted));
}

// Plain mode orders by the names' first twelve bytes and goes to the records only when those are
// equal: each family shares a stem that ends around one of those borders, or a high byte in it,
// and differs in what follows, each name several times, in scrambled order; few enough to be
// sorted by comparisons alone, and enough for the passes over the keys' bytes.
struct NameFamily {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string label;
    std::string stem;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of NameFamily.
void PrintTo(const NameFamily& family, std::ostream* out) { *out << family.label; }

class BordersOfTheKey : public testing::TestWithParam<NameFamily> {};

TEST_P(BordersOfTheKey, BothWaysAgree) {
    const std::string& stem = GetParam().stem;
    // The tail of 128 letters overfills the record whatever the stem, giving a name with no NUL.
    // After the stem of 127 bytes only one byte of a tail fits, so "A", "AA" and "A\xE0" make the
    // same name there.
    const std::vector<std::string> tails = {"", "A", "a", "\x80", "\xFF", "AA", "A\xE0", std::string(128, 'T')};
    // With eight tails this makes lists of 24 and 72 records.
    for (const int copies : {3, 9}) {
        std::vector<std::string> names;
        for (int copy = 0; copy < copies; ++copy)
            for (const std::string& tail : tails) names.push_back(stem + tail);
        std::shuffle(names.begin(), names.end(), std::mt19937(20251222));
        SymbolList file;
        std::uint8_t tag = 0;
        // Tags are given after the shuffle, so they follow the file order and not the order of the
        // tails.
        for (const std::string& name : names) file.push_back(MakeRecord(name, ++tag));
        SCOPED_TRACE(file.size());
        ExpectBothWaysAgree(file);
    }
}

// The labels with numbers give the stem's length in bytes. The Cyrillic stems count one byte a
// letter: "Газпром" is seven, so the first escape after it is the eighth byte, and in the longer
// stem the last two escapes are the twelfth and thirteenth, on either side of the twelve-byte
// border.
INSTANTIATE_TEST_SUITE_P(
    Stems, BordersOfTheKey,
    testing::Values(NameFamily{"Empty", ""}, NameFamily{"Seven", "EURUSD."}, NameFamily{"Eight", "EURUSD.m"},
                    NameFamily{"Nine", "EURUSD.mx"}, NameFamily{"Eleven", "STOXX50.ecn"},
                    NameFamily{"Twelve", "STOXX50.ecn-"}, NameFamily{"Thirteen", "STOXX50.ecn-p"},
                    NameFamily{"Fifteen", "STOXX50.ecn-pro"},
                    NameFamily{"Sixteen", "STOXX50.ecn-pro#"}, NameFamily{"Seventeen", "STOXX50.ecn-pro#1"},
                    NameFamily{"HighBytesInTheFirstEight", "Сбер\x80\xFF"},
                    NameFamily{"HighBytesAcrossTheBorder", "Газпром\x80\xFF\x81"},
                    NameFamily{"HighBytesAcrossTheSecondBorder", "Газпром\x80\xFF\x81\xC0\x80\xFF"},
                    NameFamily{"NoNulInTheRecord", std::string(127, '\xC0')}),
    [](const testing::TestParamInfo<NameFamily>& family) { return family.param.label; });

}  // namespace
