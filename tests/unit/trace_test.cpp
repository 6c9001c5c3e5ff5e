/*
 * Pins down the bytes that trace mode writes while a symbol file is sorted. One group of tests
 * runs SortSymbolFile on files in a temporary tree and compares the complete output, so it covers
 * the order of the blocks as well as their text. The other group calls the trace object's methods
 * directly, with names, indexes and sizes that strain a single row or line. Both go through
 * Captured, which records what a callback prints, and the expected text is put together separately
 * from literals and small helpers.
 */
#include "app/trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/symbol_file.h"
#include "support/recorder.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/trace_sinks.h"

namespace {

using namespace std::string_literals;
using Testing::MakeRecord;
using Testing::MakeRecords;
using Testing::MakeSymbolFile;
using Testing::SymbolFileBytes;

// Each line with its line break.
std::string Lines(const std::vector<std::string>& lines) {
    // Ends each entry with a break, the last one included, so an empty string stands for a blank
    // line.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Takes the output as a callback because the recorder has to exist before the first byte is
// written and be read before it is destroyed.
std::string Captured(const std::function<void()>& write) {
    Testing::SystemRecorder recorder;
    write();
    return recorder.Output();
}

// Expects the folder, not the file: SortSymbolFile appends "\symbols.sel" itself.
std::string TraceOfFolder(const std::string& folder) {
    return Captured([&] {
        // After a sort that wrote, the file object still holds the file open. Keeping it local to
        // the callback closes the file before the caller's temporary tree goes out of scope.
        Utils::FileHdd file;
        SymbolList working;
        SymbolList ordered;
        SortSymbolFile(folder, Testing::TraceFor(true), file, working, ordered);
    });
}

// Printed before the file is looked for, so a folder without the file starts with the same four
// lines, the first of them blank.
std::string FolderHeader(const std::string& folder) {
    return Lines({"", std::string(111, '='), "Текущий файл:", folder + "\\symbols.sel"});
}

// Each step table picks the smallest record still in the working list, and the picked record then
// leaves that list, so the tables shrink from three OLD entries to two to one. In the first, E
// beats G at letter 0 and EURUSD becomes the candidate; against EURGBP the letters E, U, R are
// equal and G beats U at letter 3, so EURGBP is picked. After each replacement one more row shows
// the next letter, with the new candidate on both sides.
TEST(TraceOfAFile, ThreeRecordsGiveTheWholeTraceByteForByte) {
    Testing::TempTree tree;
    MakeSymbolFile(tree, "AlfaTrade-Demo", SymbolFileBytes(MakeRecords({"GBPUSD", "EURUSD", "EURGBP"})));
    const std::string folder = tree.Path("AlfaTrade-Demo");
    // The two sizes differ by the header: 4 + 3 * 128 = 388 bytes in the file, but 384 bytes of
    // records written. A step table has no closing border of its own; the next table's head
    // follows directly, and the last is closed once at the end.
    const std::string expected = Lines({
        "",
        "===============================================================================================================",
        "Текущий файл:",
        folder + "\\symbols.sel",
        "Размер файла \"symbols.sel\": 388 байт.",
        "В файле \"symbols.sel\" зарегистрировано 3 инструментов.",
        "+----------------+",
        "|  ИНСТРУМЕНТЫ   |",
        "+---+------------+",
        "| № |   TOOLS    |",
        "+---+------------+",
        "|  0|      GBPUSD|",
        "|  1|      EURUSD|",
        "|  2|      EURGBP|",
        "+---+------------+",
        "",
        "+---------------------------------------------+",
        "|           СОРТИРОВКА ИНСТРУМЕНТОВ           |",
        "+---+------------+---+---+------------+---+---+",
        "| № |    NEW     |smb| № |    OLD     |smb|Ltr|",
        "+---+------------+---+---+------------+---+---+",
        "|  0|      GBPUSD|  G|  0|      GBPUSD|  G|  0|",
        "|  0|      GBPUSD|  G|  1|      EURUSD|  E|  0|",
        "|  0|      EURUSD|  U|  1|      EURUSD|  U|  1|",
        "|  0|      EURUSD|  E|  2|      EURGBP|  E|  0|",
        "|  0|      EURUSD|  U|  2|      EURGBP|  U|  1|",
        "|  0|      EURUSD|  R|  2|      EURGBP|  R|  2|",
        "|  0|      EURUSD|  U|  2|      EURGBP|  G|  3|",
        "|  0|      EURGBP|  B|  2|      EURGBP|  B|  4|",
        "+---------------------------------------------+",
        "|           СОРТИРОВКА ИНСТРУМЕНТОВ           |",
        "+---+------------+---+---+------------+---+---+",
        "| № |    NEW     |smb| № |    OLD     |smb|Ltr|",
        "+---+------------+---+---+------------+---+---+",
        "|  1|      GBPUSD|  G|  0|      GBPUSD|  G|  0|",
        "|  1|      GBPUSD|  G|  1|      EURUSD|  E|  0|",
        "|  1|      EURUSD|  U|  1|      EURUSD|  U|  1|",
        "+---------------------------------------------+",
        "|           СОРТИРОВКА ИНСТРУМЕНТОВ           |",
        "+---+------------+---+---+------------+---+---+",
        "| № |    NEW     |smb| № |    OLD     |smb|Ltr|",
        "+---+------------+---+---+------------+---+---+",
        "|  2|      GBPUSD|  G|  0|      GBPUSD|  G|  0|",
        "+---+------------+---+---+------------+---+---+",
        "",
        "Файл \"symbols.sel\" записан с размером 384 байт.",
    });
    EXPECT_EQ(TraceOfFolder(folder), expected);
}

// The sizes are a file shorter than its 4-byte header, a header alone, and one byte less than the
// 132 that a header and one record take. With no records there is no step head, yet the closing
// border and the line with the written size still appear.
TEST(TraceOfAFile, AFileWithoutAWholeRecordHasEmptyTables) {
    for (const std::size_t size : {2u, 4u, 131u}) {
        SCOPED_TRACE(size);
        Testing::TempTree tree;
        MakeSymbolFile(tree, "S", std::string(size, '\x90'));
        const std::string folder = tree.Path("S");
        const std::string expected =
            FolderHeader(folder) + Lines({"Размер файла \"symbols.sel\": " + std::to_string(size) + " байт.",
                                          "В файле \"symbols.sel\" зарегистрировано 0 инструментов.",
                                          "+----------------+", "|  ИНСТРУМЕНТЫ   |", "+---+------------+",
                                          "| № |   TOOLS    |", "+---+------------+", "+---+------------+", "",
                                          "+---+------------+---+---+------------+---+---+", "",
                                          "Файл \"symbols.sel\" записан с размером 0 байт."});
        EXPECT_EQ(TraceOfFolder(folder), expected);
    }
}

// A folder that bears the file's name counts as no file, and a folder that doesn't exist gives the
// same block as an empty one. None of the three makes the sort throw.
TEST(TraceOfAFile, AFolderWithoutTheFileEndsWithTheNotFoundBlock) {
    Testing::TempTree tree;
    tree.MakeFolder("Empty");
    tree.MakeFolder("Decoy\\symbols.sel");
    for (const std::string name : {"Empty", "Decoy", "Missing"}) {
        const std::string folder = tree.Path(name);
        EXPECT_EQ(TraceOfFolder(folder),
                  FolderHeader(folder) +
                      Lines({"", "Файл не найден по пути:", "\"" + folder + "\\symbols.sel\"", "", ""}))
            << name;
    }
}

// Covers both ways through the sort: a list that has to be reordered and a folder without the
// file, whose not-found block must stay silent too.
TEST(TraceOfAFile, WithoutTraceModeNothingIsWritten) {
    Testing::TempTree tree;
    MakeSymbolFile(tree, "S", SymbolFileBytes(MakeRecords({"GBPUSD", "EURUSD"})));
    tree.MakeFolder("Empty");
    for (const std::string name : {"S", "Empty"}) {
        // Spelled out here because TraceOfFolder has trace mode switched on.
        EXPECT_EQ(Captured([&] {
                      Utils::FileHdd file;
                      SymbolList working;
                      SymbolList ordered;
                      SortSymbolFile(tree.Path(name), Testing::TraceFor(false), file, working, ordered);
                  }),
                  "")
            << name;
    }
}

// The heads carry code page 1251 bytes, spelled out here so that a wrong source or execution
// character set cannot slip through on both sides of a comparison; the sign No is 0xB9.
TEST(TraceTables, HeadsAreCodePage1251Bytes) {
    EXPECT_EQ(Captured([] { Testing::TraceFor(true).InstrumentTableHead(); }),
              "+----------------+\n|  \xC8\xCD\xD1\xD2\xD0\xD3\xCC\xC5\xCD\xD2\xDB   |\n+---+------------+\n"
              "| \xB9 |   TOOLS    |\n+---+------------+\n");
    // The head brings its own top border, which is what separates one step table from the one
    // before it.
    EXPECT_EQ(Captured([] { Testing::TraceFor(true).StepHeader(); }),
              "+---------------------------------------------+\n"
              "|           \xD1\xCE\xD0\xD2\xC8\xD0\xCE\xC2\xCA\xC0 \xC8\xCD\xD1\xD2\xD0\xD3\xCC\xC5\xCD\xD2\xCE\xC2"
              "           |\n"
              "+---+------------+---+---+------------+---+---+\n"
              "| \xB9 |    NEW     |smb| \xB9 |    OLD     |smb|Ltr|\n"
              "+---+------------+---+---+------------+---+---+\n");
}

// The row is written by a stored callback, so that it runs inside Captured and not while the cases
// are being built. The expected text leaves out the line break, which the test adds.
struct RowCase {
    const char* what;
    std::function<void()> write;
    std::string expected;
};

class TraceRows : public testing::TestWithParam<RowCase> {};

TEST_P(TraceRows, AreWrittenWithRawBytesAndWidenedRatherThanCut) {
    EXPECT_EQ(Captured(GetParam().write), GetParam().expected + "\n");
}

// Fills a whole 128-byte record and leaves no room for a NUL, so the row must stop at the record's
// size.
const std::string kNoNulName(128, 'Q');

// Indexes and letters are padded on the left to 3 places and names to 12; longer values push the
// row wider. The letter columns hold the raw byte at the given position: for EUR at position 3
// that is the terminating NUL. Such expected rows need the s suffix, since a plain literal would
// end at the NUL when turned into a string. Tests are named by index because the descriptions
// contain spaces, which GoogleTest names don't allow.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceRows,
    testing::Values(
        RowCase{"short name", [] { Testing::TraceFor(true).InstrumentRow(7, MakeRecord("GOLD", 1)); }, "|  7|        GOLD|"},
        RowCase{"empty name", [] { Testing::TraceFor(true).InstrumentRow(0, MakeRecord("", 1)); }, "|  0|            |"},
        RowCase{"long name and four-digit index",
                [] { Testing::TraceFor(true).InstrumentRow(1234, MakeRecord("EURUSD.micro.x", 1)); }, "|1234|EURUSD.micro.x|"},
        RowCase{"name without NUL stops at the record's end",
                [] { Testing::TraceFor(true).InstrumentRow(3, MakeRecord(kNoNulName, 1)); }, "|  3|" + kNoNulName + "|"},
        RowCase{"Cyrillic name", [] { Testing::TraceFor(true).InstrumentRow(2, MakeRecord("Сбербанк", 1)); },
                "|  2|    \xD1\xE1\xE5\xF0\xE1\xE0\xED\xEA|"},
        RowCase{"NUL at the end of the shorter name",
                [] { Testing::TraceFor(true).ComparisonRow(0, MakeRecord("EUR", 1), 1, MakeRecord("EURUSD", 2), 3); },
                "|  0|         EUR|  \0|  1|      EURUSD|  U|  3|"s},
        RowCase{"Cyrillic bytes",
                [] { Testing::TraceFor(true).ComparisonRow(4, MakeRecord("ГАЗП", 1), 5, MakeRecord("ГМКН", 2), 1); },
                "|  4|        \xC3\xC0\xC7\xCF|  \xC0|  5|        \xC3\xCC\xCA\xCD|  \xCC|  1|"},
        RowCase{"wide numbers and names",
                [] {
                    // XAUUSD.spot.ecn has 15 characters, so position 15 is its NUL, while the
                    // longer name has its 2 there.
                    Testing::TraceFor(true).ComparisonRow(1000, MakeRecord("XAUUSD.spot.ecn", 1), 12345,
                                         MakeRecord("XAUUSD.spot.ecn2", 2), 15);
                },
                "|1000|XAUUSD.spot.ecn|  \0|12345|XAUUSD.spot.ecn2|  2| 15|"s}),
    [](const testing::TestParamInfo<RowCase>& row) { return "Row" + std::to_string(row.index); });

// 4294967295 is the largest 32-bit size and would come out as -1 if printed as signed. Divided by
// 128 and rounded down it gives 33554431, the highest record count such a size can lead to.
TEST(TraceLines, NumbersAreWrittenWhole) {
    EXPECT_EQ(Captured([] {
                  Testing::TraceFor(true).FileSize(4294967295u);
                  Testing::TraceFor(true).RecordCount(33554431u);
                  Testing::TraceFor(true).WrittenSize(0);
              }),
              Lines({"Размер файла \"symbols.sel\": 4294967295 байт.",
                     "В файле \"symbols.sel\" зарегистрировано 33554431 инструментов.",
                     "Файл \"symbols.sel\" записан с размером 0 байт."}));
}

}  // namespace
