#include "symbol_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ordering.h"
#include "platform/sys.h"
#include "sorting_commit.h"
#include "trace.h"
#include "utils/paths.h"

namespace {

// The records of the previous file are of no use: dropped first, they are not copied when the
// list has to grow.
void FitList(SymbolList& list, std::uint32_t count) {
    list.clear();
    list.resize(count);
}

// Trace mode reads one record at a time and writes its row as it arrives; plain mode reads all
// records with one call. A file shortened since its size was read fails the one read as it would
// fail the first record read one at a time.
void LoadRecords(Utils::FileHdd& file, SymbolList& records, TraceSink& trace) {
    if (trace.Shown()) {
        trace.InstrumentTableHead();
        for (std::uint32_t index = 0; index < records.size(); ++index) {
            file.Read(&records[index], kSymbolRecordSize);
            trace.InstrumentRow(index, records[index]);
        }
        trace.InstrumentTableFoot();
    } else if (!records.empty()) {
        file.Read(records.data(), static_cast<std::uint32_t>(records.size() * kSymbolRecordSize));
    }
}

// The run's two lists, as its mode uses them: trace mode needs room in the ordered list for the
// selection; plain mode leaves it as it is.
class RunLists final : public RecordsInMemory {
public:
    RunLists(SymbolList& working, SymbolList& ordered, TraceSink& trace)
        : working_(working), ordered_(ordered), trace_(trace) {}

    const SymbolList& Read(Utils::FileHdd& file, std::uint32_t count) override {
        trace_.RecordCount(count);
        FitList(working_, count);
        if (trace_.Shown()) FitList(ordered_, count);
        LoadRecords(file, working_, trace_);
        return working_;
    }

    // Plain mode's keys are had before the journal and sorted beside it.
    std::function<void()> BeginOrder() override {
        if (trace_.Shown()) return {};
        plain_.emplace(working_);
        return [this] { plain_->SortKeys(); };
    }

    // Trace mode moves the records from the working list into the ordered one by the traced
    // selection, a copy of them kept as read for the journal; plain mode puts them in order in the
    // working list itself.
    const SymbolList& Order() override {
        if (trace_.Shown()) {
            asRead_ = working_;
            OrderSymbolRecords(working_, ordered_, trace_);
            return ordered_;
        }
        plain_->MoveRecords();
        // The keys' memory is not held through the checks and the write.
        plain_.reset();
        return working_;
    }

    bool OrdersAside() const override { return trace_.Shown(); }
    const SymbolList& AsRead() const override { return trace_.Shown() ? asRead_ : working_; }

    // Trace mode's table is shown for a list in order too, as for any other; plain mode has
    // nothing to do.
    void ShowOrder() override {
        if (trace_.Shown()) OrderSymbolRecords(working_, ordered_, trace_);
    }

private:
    SymbolList& working_;
    SymbolList& ordered_;
    TraceSink& trace_;
    SymbolList asRead_;
    std::optional<PlainOrdering> plain_;
};

}  // namespace

SymbolFileSearch SearchSymbolFile(const std::string& folder, const std::string& filePath, TraceSink& trace) {
    trace.FolderHeader(filePath);
    const Utils::PathKind kind = Utils::GetPathKind(filePath);
    // The search's error, read before anything else can change it.
    const DWORD searchError = Sys::GetLastError();
    if (kind != Utils::PathKind::File) return {false, PassOverFolderWithoutFile(folder, filePath, kind, searchError, trace)};
    std::optional<UnreachedServer> tooLong = PassOverPathTooLong(folder, filePath, trace);
    return {!tooLong, std::move(tooLong)};
}

std::optional<UnreachedServer> SortSymbolFile(const std::string& folder, TraceSink& trace, Utils::FileHdd& file,
                                              SymbolList& working, SymbolList& ordered) {
    const std::string path = folder + "\\symbols.sel";
    SymbolFileSearch search = SearchSymbolFile(folder, path, trace);
    if (!search.found) return std::move(search.unreached);
    SortingCommit commit(file, path);
    trace.FileSize(commit.FileSize());
    RunLists lists(working, ordered, trace);
    trace.WrittenSize(commit.Commit(lists));
    return std::nullopt;
}
