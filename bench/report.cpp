/*
 * Judges measured rows against their targets and prints them as Markdown tables. For each row a
 * table function asks a verdict helper for its text, turns medians, sizes and ratios into short
 * strings, and hands the finished cells to the output stream. The verdict text doubles as data:
 * only the exact string "met" counts as success, and the row results are joined into the bool the
 * caller gets. Nothing is kept between calls.
 */
#include "report.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace Bench {
namespace {

constexpr double kTraceRatioLimit = 1.5;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMemorySlackBytes = 8 * kMiB;
constexpr double kMemoryFileRatio = 1.25;

// Against the least a rewrite that keeps the backup's promise can do, at every size.
constexpr double kDurableFloorRatioLimit = 1.2;
// The exe's start under Wine weighs most at small sizes.
double ExeRatioLimit(std::uint32_t records) { return records <= 1'000 ? 1.5 : 1.2; }

std::string Printed(const char* format, double value) {
    char text[64];
    // The format must hold exactly one conversion, for a double; text beyond 63 characters would
    // be cut off.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three significant digits, from microseconds to seconds.
std::string Milliseconds(double seconds) {
    const double ms = seconds * 1e3;
    // The decimals shrink as the value grows: 0.01234 s is 12.34 ms and prints as "12.3 ms".
    if (ms < 10) return Printed("%.2f ms", ms);
    if (ms < 100) return Printed("%.1f ms", ms);
    return Printed("%.0f ms", ms);
}

std::string Ratio(double ratio) { return Printed("%.2fx", ratio); }

std::string MiB(double bytes) { return Printed("%.1f MiB", bytes / kMiB); }

std::string Bytes(std::uint64_t bytes) {
    // Small files keep their exact count, so 1284 stays "1284 B", while 128000004 becomes "122.1
    // MiB".
    return bytes < 1024 * 1024 ? std::to_string(bytes) + " B" : MiB(static_cast<double>(bytes));
}

std::string Count(std::uint32_t count) { return std::to_string(count); }

// Turns the largest peak of all runs, not a median, from KiB into bytes, the unit of the file size
// it is judged by.
double PeakBytes(const Timings& timings) { return static_cast<double>(timings.peakKiB) * 1024.0; }

// The fixed slack carries small files, the ratio large ones: 128000004 bytes give 160000005 +
// 8388608 = 168388613 bytes, about 160.6 MiB.
double MemoryLimit(const PlainRow& row) {
    return kMemoryFileRatio * static_cast<double>(row.fileBytes) + kMemorySlackBytes;
}

void Cells(std::ostream& out, std::initializer_list<std::string> cells) {
    out << '|';
    for (const std::string& cell : cells) out << ' ' << cell << " |";
    out << '\n';
}

// The targets a row misses, or "met".
std::string PlainVerdict(const PlainRow& row) {
    // Each missed target adds its text with a leading space, so several can follow "MISSED:". The
    // durable limit may be reached but not passed, whereas a tie with Python is already a miss.
    // The ratios to (a), (a') and (b) are printed but not judged.
    const double program = row.program.Median();
    std::string missed;
    if (program > kDurableFloorRatioLimit * row.durableFloor.Median())
        missed += " >" + Printed("%.1f", kDurableFloorRatioLimit) + "x(d)";
    if (program >= row.python.Median()) missed += " not faster than (c)";
    if (PeakBytes(row.program) > MemoryLimit(row)) missed += " memory";
    return missed.empty() ? "met" : "MISSED:" + missed;
}

std::string TraceVerdict(const TraceRow& row) {
    // The 1.5 in the text is written out, so it has to change together with kTraceRatioLimit.
    return row.program.Median() <= kTraceRatioLimit * row.lineWriter.Median() ? "met" : "MISSED: >1.5x";
}

std::string ExeVerdict(const ExeRow& row) {
    // With a floor median of 40 ms, 1000 records allow 60 ms and 1001 records only 48 ms.
    const double limit = ExeRatioLimit(row.records);
    return row.exe.Median() <= limit * row.win32Floor.Median() ? "met" : "MISSED: >" + Printed("%.1f", limit) + "x";
}

}  // namespace

bool PrintPlainTable(std::ostream& out, const std::vector<PlainRow>& rows) {
    Cells(out, {"records", "file", "Quovalinder", "(a) floor", "vs (a)", "(a') by record", "vs (a')",
                "(d) durable floor", "vs (d)", "(b) cp", "vs (b)", "(c) Python", "vs (c)", "peak memory", "limit",
                "targets"});
    // One mark per heading; the rows below must give the same 16 cells.
    Cells(out, {"--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:", "--:",
                "--"});
    // Stays true for an empty list; once false it stays false, though later rows are still
    // printed.
    bool allMet = true;
    for (const PlainRow& row : rows) {
        const double program = row.program.Median();
        const std::string verdict = PlainVerdict(row);
        allMet = allMet && verdict == "met";
        Cells(out, {Count(row.records), Bytes(row.fileBytes), Milliseconds(program), Milliseconds(row.floor.Median()),
                    Ratio(program / row.floor.Median()), Milliseconds(row.floorByRecord.Median()),
                    Ratio(program / row.floorByRecord.Median()), Milliseconds(row.durableFloor.Median()),
                    Ratio(program / row.durableFloor.Median()), Milliseconds(row.copy.Median()),
                    Ratio(program / row.copy.Median()), Milliseconds(row.python.Median()),
                    Ratio(program / row.python.Median()), MiB(PeakBytes(row.program)), MiB(MemoryLimit(row)),
                    verdict});
    }
    return allMet;
}

bool PrintTraceTable(std::ostream& out, const std::vector<TraceRow>& rows) {
    Cells(out, {"records", "trace output", "lines", "Quovalinder debug", "one write per line", "ratio", "targets"});
    Cells(out, {"--:", "--:", "--:", "--:", "--:", "--:", "--"});
    bool allMet = true;
    for (const TraceRow& row : rows) {
        const double program = row.program.Median();
        const std::string verdict = TraceVerdict(row);
        allMet = allMet && verdict == "met";
        Cells(out, {Count(row.records), Bytes(row.outputBytes), std::to_string(row.lines), Milliseconds(program),
                    Milliseconds(row.lineWriter.Median()), Ratio(program / row.lineWriter.Median()), verdict});
    }
    return allMet;
}

bool PrintExeTable(std::ostream& out, const std::vector<ExeRow>& rows) {
    Cells(out, {"records", "file", "Quovalinder.exe", "Win32 durable floor", "ratio", "targets"});
    Cells(out, {"--:", "--:", "--:", "--:", "--:", "--"});
    bool allMet = true;
    for (const ExeRow& row : rows) {
        const std::string verdict = ExeVerdict(row);
        allMet = allMet && verdict == "met";
        Cells(out, {Count(row.records), Bytes(row.fileBytes), Milliseconds(row.exe.Median()),
                    Milliseconds(row.win32Floor.Median()), Ratio(row.exe.Median() / row.win32Floor.Median()), verdict});
    }
    return allMet;
}

}  // namespace Bench
