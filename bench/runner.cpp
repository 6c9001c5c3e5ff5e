// Whole-process runs of the Linux program on terminals of growing size, side by side with the
// baselines it is held to, printed as Markdown tables. Driven by scripts/bench, which builds the
// programs and passes their paths.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "report.h"
#include "rounds.h"
#include "symbol_generator.h"
#include "terminal.h"

namespace {

using namespace Bench;

// An empty path means the option was not given. ParseOptions relies on this to demand the first
// six paths, and Report to leave out the exe runs.
struct Options {
    std::string program;
    std::string floor;
    std::string lineWriter;
    std::string python;
    std::string pythonSorter;
    std::string work;
    // The exe under Wine beside the Win32 floor, when all three are given.
    std::string exe;
    std::string win32Floor;
    std::string wine;
    std::vector<std::uint32_t> sizes{10, 1'000, 10'000, 100'000, 1'000'000};
    std::vector<std::uint32_t> traceSizes{10, 1'000};
    std::vector<std::uint32_t> exeSizes{1'000, 1'000'000};
    int repeats = 7;
};

constexpr char kUsage[] =
    "usage: bench_runner --program QUOVALINDER --floor BENCH_FLOOR --line-writer BENCH_LINE_WRITER\n"
    "                    --python PYTHON3 --python-sorter SORT_RECORDS.PY --work FOLDER\n"
    "                    [--exe QUOVALINDER.EXE --win32-floor WIN32_FLOOR.EXE --wine WINE64]\n"
    "                    [--repeats N] [--sizes N,N,...] [--trace-sizes N,N,...] [--exe-sizes N,N,...]\n";

// Takes the whole text or throws: from_chars stops at the first character that is no digit, so the
// end is checked too. "10x", "-1", an empty text and values above 4294967295 are refused.
std::uint32_t Number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("not a number: " + std::string(text));
    return value;
}

// Cuts one number off the front per turn: "10,1000" gives 10, then 1000. A trailing comma leaves
// an empty rest and ends the loop, a doubled comma reaches Number as empty text and throws, and an
// empty list gives no sizes, so no runs of that kind.
std::vector<std::uint32_t> Numbers(std::string_view list) {
    std::vector<std::uint32_t> numbers;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        numbers.push_back(Number(list.substr(0, comma)));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return numbers;
}

Options ParseOptions(int argc, char* argv[]) {
    Options options;
    // Reads names and values in pairs; when a name is repeated, the last value wins.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--program") options.program = value;
        else if (name == "--floor") options.floor = value;
        else if (name == "--line-writer") options.lineWriter = value;
        else if (name == "--python") options.python = value;
        else if (name == "--python-sorter") options.pythonSorter = value;
        else if (name == "--work") options.work = value;
        else if (name == "--exe") options.exe = value;
        else if (name == "--win32-floor") options.win32Floor = value;
        else if (name == "--wine") options.wine = value;
        else if (name == "--exe-sizes") options.exeSizes = Numbers(value);
        else if (name == "--repeats") options.repeats = static_cast<int>(Number(value));
        else if (name == "--sizes") options.sizes = Numbers(value);
        else if (name == "--trace-sizes") options.traceSizes = Numbers(value);
        else throw std::invalid_argument("unknown option " + std::string(name));
    }
    // argv[0] makes argc odd when every name has its value, so an even argc means one was left
    // over. The comparisons of empty() let the three exe options through only all together or not
    // at all. A repeat count too large for int comes out of the cast negative and fails the check
    // for at least 1.
    if (argc % 2 == 0 || options.program.empty() || options.floor.empty() || options.lineWriter.empty() ||
        options.python.empty() || options.pythonSorter.empty() || options.work.empty() || options.repeats < 1 ||
        options.exe.empty() != options.win32Floor.empty() || options.exe.empty() != options.wine.empty())
        throw std::invalid_argument(kUsage);
    return options;
}

// The table would mean nothing if the program did not do the work the Python sort does.
void CheckSortsAlike(const Candidate& program, const Candidate& python, const Terminal& terminal,
                     const std::string& root) {
    const std::string sortedByProgram = root + "/sorted.sel";
    PrepareAndRun(program);
    // Both sorts work on the same file, so the program's result is put aside before python's
    // prepare step restores the unsorted records.
    CopyFileSynced(terminal.SymbolFile(), sortedByProgram);
    PrepareAndRun(python);
    if (!SameContent(terminal.SymbolFile(), sortedByProgram))
        throw std::runtime_error("Quovalinder and the Python sort disagree on " + terminal.UnsortedCopy());
}

// Measures one size in a folder of its own. The order of the candidates matters: the indices below
// and the fields of PlainRow follow it, so adding or moving a candidate means changing those as
// well.
PlainRow MeasurePlain(const Options& options, std::uint32_t records) {
    const std::string root = options.work + "/plain-" + std::to_string(records);
    const Terminal terminal(root, records);
    const std::string copyTarget = root + "/copy.sel";
    const auto restore = [&] { terminal.Restore(); };
    const std::vector<Candidate> candidates = {
        {"quovalinder", {options.program, "run", terminal.Folder()}, {}, restore},
        {"floor", {options.floor, "whole", terminal.SymbolFile()}, {}, restore},
        {"floor by record", {options.floor, "by-record", terminal.SymbolFile()}, {}, restore},
        {"durable floor", {options.floor, "durable", terminal.SymbolFile()}, {}, restore},
        {"cp", {"cp", terminal.SymbolFile(), copyTarget}, {}, [&] { RemoveIfPresent(copyTarget); }},
        {"python", {options.python, options.pythonSorter, terminal.SymbolFile()}, {}, restore},
    };
    // The check runs the program and python once and the loop the four between them, so each
    // candidate has had an untimed run before the rounds begin.
    CheckSortsAlike(candidates[0], candidates[5], terminal, root);
    for (std::size_t baseline = 1; baseline <= 4; ++baseline) PrepareAndRun(candidates[baseline]);
    const std::vector<Timings> timings = MeasureInRounds(candidates, options.repeats);
    const std::uint64_t fileBytes = FileSize(terminal.SymbolFile());
    std::filesystem::remove_all(root);
    return {records, fileBytes, timings[0], timings[1], timings[2], timings[3], timings[4], timings[5]};
}

// A path of the Linux file system as a Windows program under Wine names it.
std::string WinePath(const std::string& path) {
    // Expects an absolute path, since the drive is put straight before it: /work/exe-1000 becomes
    // Z:\work\exe-1000.
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// The exe's closing box returns at once: Wine finds no display to show it on.
ExeRow MeasureExe(const Options& options, std::uint32_t records) {
    const std::string root = options.work + "/exe-" + std::to_string(records);
    const Terminal terminal(root, records);
    const auto restore = [&] { terminal.Restore(); };
    // Both are started through Wine, so its start-up weighs on either side of the ratio.
    const std::vector<Candidate> candidates = {
        {"Quovalinder.exe", {options.wine, options.exe, "run", WinePath(terminal.Folder())}, {}, restore},
        {"Win32 floor", {options.wine, options.win32Floor, "durable", WinePath(terminal.SymbolFile())}, {}, restore},
    };
    // Serves only as the reference for the check and is not timed; it takes the Linux path of the
    // file that the exe reaches through Z:.
    const Candidate python{"python", {options.python, options.pythonSorter, terminal.SymbolFile()}, {}, restore};
    CheckSortsAlike(candidates[0], python, terminal, root);
    PrepareAndRun(candidates[1]);
    const std::vector<Timings> timings = MeasureInRounds(candidates, options.repeats);
    const std::uint64_t fileBytes = FileSize(terminal.SymbolFile());
    std::filesystem::remove_all(root);
    return {records, fileBytes, timings[0], timings[1]};
}

// The line writer replays the bytes of a first trace run, so both write exactly the same.
TraceRow MeasureTrace(const Options& options, std::uint32_t records) {
    const std::string root = options.work + "/trace-" + std::to_string(records);
    const Terminal terminal(root, records);
    const std::string traceOutput = root + "/trace.txt";
    const std::string replayed = root + "/replayed.txt";
    const std::string lineOutput = root + "/lines.txt";
    const Candidate program{"quovalinder debug",
                            {options.program, "debug", terminal.Folder()},
                            {.output = traceOutput},
                            [&] {
                                terminal.Restore();
                                RemoveIfPresent(traceOutput);
                            }};
    const Candidate lineWriter{
        "line writer", {options.lineWriter, replayed}, {.output = lineOutput}, [&] { RemoveIfPresent(lineOutput); }};
    PrepareAndRun(program);
    // Moved away from traceOutput because the program's prepare step deletes that path before each
    // timed run, while the line writer needs these bytes in every round.
    std::filesystem::rename(traceOutput, replayed);
    PrepareAndRun(lineWriter);
    if (!SameContent(lineOutput, replayed)) throw std::runtime_error("the line writer did not replay " + replayed);
    const std::vector<Timings> timings = MeasureInRounds({program, lineWriter}, options.repeats);
    // Size and line count come from the saved first trace, which the timed runs only read.
    const TraceRow row{records, FileSize(replayed), LineCount(replayed), timings[0], timings[1]};
    std::filesystem::remove_all(root);
    return row;
}

// Measures everything first and prints afterwards, so a run that throws leaves no half-finished
// tables. Progress goes to standard error, which keeps standard output pure Markdown.
bool Report(const Options& options) {
    std::vector<PlainRow> plain;
    for (const std::uint32_t records : options.sizes) {
        std::cerr << "plain runs, " << records << " records\n";
        plain.push_back(MeasurePlain(options, records));
    }
    std::vector<TraceRow> trace;
    for (const std::uint32_t records : options.traceSizes) {
        std::cerr << "trace runs, " << records << " records\n";
        trace.push_back(MeasureTrace(options, records));
    }
    std::vector<ExeRow> exe;
    // Without an exe an empty list replaces exeSizes, which has default sizes even then.
    for (const std::uint32_t records : options.exe.empty() ? std::vector<std::uint32_t>{} : options.exeSizes) {
        std::cerr << "exe runs under Wine, " << records << " records\n";
        exe.push_back(MeasureExe(options, records));
    }
    std::cout << "Plain mode, median of " << options.repeats << " whole-process runs:\n\n";
    const bool plainMet = PrintPlainTable(std::cout, plain);
    std::cout << "\nTrace mode, output to a file, median of " << options.repeats << " runs:\n\n";
    const bool traceMet = PrintTraceTable(std::cout, trace);
    // Stays true when no exe was measured, so that leaving it out does not count as a miss.
    bool exeMet = true;
    if (!exe.empty()) {
        std::cout << "\nThe exe under Wine, plain mode, median of " << options.repeats << " whole-process runs:\n\n";
        exeMet = PrintExeTable(std::cout, exe);
    }
    // Combined only here, so that a miss in one table does not keep the next from being printed.
    return plainMet && traceMet && exeMet;
}

}  // namespace

// Ends with 0 when the targets were met, 1 when one was missed, and 2 when the options were wrong
// or a run failed, so a caller can tell a slow program from a broken run. The usage text also
// arrives here, as an exception's message.
int main(int argc, char* argv[]) {
    try {
        return Report(ParseOptions(argc, argv)) ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "bench_runner: " << failure.what() << '\n';
        return 2;
    }
}
