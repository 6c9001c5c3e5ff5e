// The ordering alone, as a plain run does it, at the record counts of the whole-process runs.
// Only SortSymbolRecords is timed; refilling the list for the next iteration is not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>

#include "app/ordering.h"
#include "symbol_generator.h"

namespace {

const SymbolList& UnsortedRecords(std::uint32_t count) {
    static std::map<std::uint32_t, SymbolList> made;
    auto found = made.find(count);
    if (found == made.end()) found = made.emplace(count, Bench::MakeUnsortedRecords(count)).first;
    return found->second;
}

void PlainOrdering(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const SymbolList& unsorted = UnsortedRecords(count);
    // Filled once, so that no iteration pays for the first touch of its pages.
    SymbolList records = unsorted;
    for (auto _ : state) {
        std::copy(unsorted.begin(), unsorted.end(), records.begin());
        const auto start = std::chrono::steady_clock::now();
        SortSymbolRecords(records);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(count * kSymbolRecordSize));
}

BENCHMARK(PlainOrdering)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Arg(10)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
