/*
 * Writes the unsorted records once, beside the terminal folder, and copies that file over
 * symbols.sel whenever a run needs a fresh start, so the records are not generated again.
 */
#include "terminal.h"

#include <vector>

#include "files.h"
#include "symbol_generator.h"

namespace Bench {
namespace {

// Written a batch at a time, so that a million records never stand in the runner's memory.
void WriteUnsortedFile(const std::string& path, std::uint32_t records) {
    constexpr std::uint32_t kBatch = 8192;
    SyncedWriter file(path);
    file.Append(kSymbolFileHeader, sizeof kSymbolFileHeader);
    RecordMaker maker;
    std::vector<SymbolRecord> batch;
    batch.reserve(kBatch);
    // 10,000 records go out as a batch of 8192 and one of 1808; with none, the file is just its
    // header.
    for (std::uint32_t done = 0; done < records;) {
        batch.clear();
        for (; batch.size() < kBatch && done < records; ++done) batch.push_back(maker.Next());
        file.Append(batch.data(), batch.size() * sizeof(SymbolRecord));
    }
    file.Finish();
}

}  // namespace

// symbolFile_ is built from folder_, so folder_ must stay declared before it. Restore comes last
// because it copies the file written just before.
Terminal::Terminal(const std::string& root, std::uint32_t records)
    : folder_(root + "/MetaTrader 4 Trade"),
      symbolFile_(folder_ + "/history/Broker-Demo/symbols.sel"),
      unsortedCopy_(root + "/unsorted.sel") {
    MakeFolders(folder_ + "/history/Broker-Demo");
    MakeFolders(folder_ + "/history/downloads");
    WriteUnsortedFile(unsortedCopy_, records);
    Restore();
}

void Terminal::Restore() const { CopyFileSynced(unsortedCopy_, symbolFile_); }

}  // namespace Bench
