/*
 * Runs the program's sort on a symbols.sel in a temporary tree and compares what it leaves with an
 * expectation worked out separately. CheckRewrite drives this: SortedFileBytes gives the expected
 * file, ExpectedFileTrace the expected console text, and RewriteOnce does the run and returns its
 * output with any problem it met. The order of the records and the selection passes come from the
 * oracle functions, not from the sort under test. Each capture of std::cout has its own recorder,
 * and the captures here follow one another without nesting.
 */
#include "rewrite_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>

#include "app/symbol_file.h"
#include "app/trace.h"
#include "name_oracle.h"
#include "platform/sys.h"
#include "recorder.h"
#include "symbol_records.h"
#include "trace_sinks.h"

namespace Testing {
namespace {

constexpr std::size_t kHeaderSize = 4;

std::size_t RecordCount(std::string_view fileBytes) {
    // Sizes below 4 are answered first because the unsigned subtraction would wrap to a huge
    // count. The division drops a last record that is cut short.
    return fileBytes.size() < kHeaderSize ? 0 : (fileBytes.size() - kHeaderSize) / kSymbolRecordSize;
}

// Right-aligned in width columns, never cut.
std::string Cell(const std::string& text, std::size_t width) {
    // The comparison guards the unsigned subtraction: in 3 columns "7" gets two spaces in front,
    // while "1000" gets none and widens the row.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string NumberCell(std::uint32_t value) { return Cell(std::to_string(value), 3); }

std::string NameCell(const SymbolRecord& record) { return Cell(std::string(OracleName(record)), 12); }

std::string ByteCell(const SymbolRecord& record, std::uint32_t position) {
    // Built by count and character, so a zero byte still fills one column instead of ending the
    // text.
    return Cell(std::string(1, OracleByte(record, position)), 3);
}

std::string Row(std::initializer_list<std::string> cells) {
    std::string row = "|";
    for (const std::string& cell : cells) row += cell + "|";
    return row + "\n";
}

// What the program writes to the console while it does that.
std::string OutputOf(const std::function<void()>& write) {
    const SystemRecorder recorder;
    write();
    return recorder.Output();
}

std::string ExpectedOrderingTable(const SymbolList& records) {
    std::string table;
    // Both callbacks append to the same string, so headers and rows stand in the order in which
    // OracleSelection reports them.
    OracleSelection(
        records, [&](std::uint32_t) { table += OutputOf([] { TraceFor(true).StepHeader(); }); },
        [&](const SelectionPass& pass) {
            table += Row({NumberCell(pass.step), NameCell(pass.candidate), ByteCell(pass.candidate, pass.bytePosition),
                          NumberCell(pass.position), NameCell(pass.other), ByteCell(pass.other, pass.bytePosition),
                          NumberCell(pass.bytePosition)});
        });
    return table;
}

std::string Excerpt(const std::string& bytes, std::size_t offset) {
    std::string hex;
    for (std::size_t i = offset; i < std::min(bytes.size(), offset + 16); ++i) {
        char digits[4];
        // Without the cast a byte from 80 up could be sign-extended and print as FFFFFF.. instead
        // of two digits.
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(bytes[i]));
        hex += digits;
    }
    return hex;
}

// Where two byte strings part, with the bytes from there on, or an empty text when they agree.
std::string Difference(const char* what, const std::string& actual, const std::string& expected) {
    if (actual == expected) return {};
    // Stops at the end of the shorter string: "ab" against "abc" parts at offset 2, where the
    // first excerpt is empty.
    const auto parting = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto offset = static_cast<std::size_t>(parting.first - actual.begin());
    return std::string(what) + " differs from byte " + std::to_string(offset) + " on (" +
           std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size()) +
           "): " + Excerpt(actual, offset) + "instead of " + Excerpt(expected, offset);
}

struct Rewrite {
    std::string problem;
    std::string output;
};

Rewrite RewriteOnce(const std::string& folder, bool trace, std::size_t count) {
    Rewrite rewrite;
    // Declared outside the try block, so it outlives the file object and also captures what is
    // written while that object is destroyed, after a throw too.
    const SystemRecorder recorder;
    try {
        Utils::FileHdd file;
        SymbolList working;
        SymbolList ordered;
        SortSymbolFile(folder, TraceFor(trace), file, working, ordered);
        // The selection moves the records into the ordered list; plain mode orders them where they were read.
        const SymbolList& holding = trace ? ordered : working;
        // The list that must end up empty is the other one: ordered in plain mode, working in
        // trace mode.
        const SymbolList& emptied = trace ? working : ordered;
        if (!emptied.empty() || holding.size() != count) rewrite.problem = "the lists do not hold the file's records";
    } catch (const std::string& text) {
        rewrite.problem = "threw " + text;
    } catch (char* text) {
        rewrite.problem = std::string("threw ") + text;
    } catch (const std::exception& failure) {
        rewrite.problem = std::string("threw ") + failure.what();
    }
    rewrite.output = recorder.Output();
    return rewrite;
}

}  // namespace

SymbolList RecordsOf(std::string_view fileBytes) {
    SymbolList records(RecordCount(fileBytes));
    for (std::size_t index = 0; index < records.size(); ++index)
        std::copy_n(fileBytes.data() + kHeaderSize + index * kSymbolRecordSize, kSymbolRecordSize,
                    records[index].bytes);
    return records;
}

std::string SortedFileBytes(std::string_view fileBytes) {
    const SymbolList records = RecordsOf(fileBytes);
    // Also keeps substr below within range: for a 2-byte file the remainder would start at 4, past
    // the end, and substr would throw.
    if (records.empty()) return std::string(fileBytes);
    const std::size_t remainder = kHeaderSize + records.size() * kSymbolRecordSize;
    return std::string(fileBytes.substr(0, kHeaderSize)) + RecordBytes(OracleOrder(records)) +
           std::string(fileBytes.substr(remainder));
}

std::string ExpectedFileTrace(const std::string& filePath, std::string_view fileBytes) {
    const SymbolList records = RecordsOf(fileBytes);
    const auto count = static_cast<std::uint32_t>(records.size());
    // Fixed lines are captured from the real sink and so follow its wording, but the rows are
    // built here, so a changed row layout shows as a difference.
    std::string trace = OutputOf([&] {
        TraceFor(true).FolderHeader(filePath);
        TraceFor(true).FileSize(static_cast<std::uint32_t>(fileBytes.size()));
        TraceFor(true).RecordCount(count);
        TraceFor(true).InstrumentTableHead();
    });
    for (std::uint32_t index = 0; index < count; ++index) trace += Row({NumberCell(index), NameCell(records[index])});
    trace += OutputOf([] { TraceFor(true).InstrumentTableFoot(); });
    trace += ExpectedOrderingTable(records);
    return trace + OutputOf([&] {
               TraceFor(true).OrderingTableFoot();
               TraceFor(true).WrittenSize(count * static_cast<std::uint32_t>(kSymbolRecordSize));
           });
}

std::string CheckRewrite(const TempTree& tree, const std::string& folder, std::string_view fileBytes) {
    const std::string file = folder + "\\symbols.sel";
    const std::string expected = SortedFileBytes(fileBytes);
    tree.MakeFolder(folder);
    for (const bool trace : {false, true}) {
        const std::string mode = trace ? "trace mode: " : "plain mode: ";
        // Written anew for each mode, since the plain run has already sorted the file that the
        // trace run must find unsorted.
        tree.MakeFile(file, std::string(fileBytes));
        // Plain mode must print nothing, so any output there counts as a difference.
        const std::string expectedTrace = trace ? ExpectedFileTrace(tree.Path(file), fileBytes) : "";
        const std::uint32_t openBefore = Sys::OpenFiles();
        const Rewrite rewrite = RewriteOnce(tree.Path(folder), trace, RecordCount(fileBytes));
        // Reported before the comparisons, which after a throw would only show its consequences.
        if (!rewrite.problem.empty()) return mode + rewrite.problem;
        if (Sys::OpenFiles() != openBefore) return mode + "a file was left open";
        std::string difference = Difference("the file", tree.ReadFile(file), expected);
        if (difference.empty()) difference = Difference("the trace", rewrite.output, expectedTrace);
        if (!difference.empty()) return mode + difference;
    }
    return {};
}

}  // namespace Testing
