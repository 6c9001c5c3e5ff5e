#include "symbol_file.h"

#include <cstdint>

#include "file_identity.h"
#include "journal.h"
#include "ordering.h"
#include "trace.h"
#include "utils/paths.h"

namespace {

// A file too short for its header holds no records: without this guard the count would wrap to
// 33554431 and the run would die asking for 4 GiB instead of leaving the file as it is.
std::uint32_t RecordCount(std::uint32_t fileSize) {
    if (fileSize < kSymbolFileHeaderSize) return 0;
    return (fileSize - kSymbolFileHeaderSize) / static_cast<std::uint32_t>(kSymbolRecordSize);
}

void PositionBehindHeader(Utils::FileHdd& file) {
    file.SetPointer(static_cast<std::int32_t>(kSymbolFileHeaderSize), FILE_BEGIN);
}

// Others may read the file while the run holds it, but nobody may write it: a second run, or any
// program writing between this run's reads and its write, would have records lost or doubled.
// An opener that asks to write is refused with a sharing violation instead.
void OpenSharingOnlyReads(Utils::FileHdd& file, const std::string& path) {
    file.Init(path, nullptr, true);
    file.ShareMode = FILE_SHARE_READ;
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
}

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

// Trace mode moves the records from the working list into the ordered one by the traced selection;
// plain mode puts them in order in the working list itself. Returns the list that is in order.
const SymbolList& OrderRecords(SymbolList& working, SymbolList& ordered, TraceSink& trace) {
    if (!trace.Shown()) {
        SortSymbolRecords(working);
        return working;
    }
    OrderSymbolRecords(working, ordered, trace);
    return ordered;
}

// A write that fails part of the way has put some records over others, and a record written over
// with another one is lost from the file. Writing the whole list once more, through a handle of its
// own (the failed write closed the file), leaves the file completely rewritten instead. It is the
// first failure that the run reports, so whatever this attempt meets is let go.
void WriteAgainAfterAFailedWrite(const std::string& path, const SymbolList& ordered, std::uint32_t byteCount) noexcept {
    try {
        Utils::FileHdd again;
        OpenSharingOnlyReads(again, path);
        PositionBehindHeader(again);
        again.Write(ordered.data(), byteCount);
    } catch (...) {
    }
}

// Nothing reaches the disk before this single write but the backup, so a failure earlier leaves the
// file as it was; nor does anything while another program has changed the file since its records
// were read. A write that does not end leaves the backup for the next run to put the file back.
void StoreRecords(Utils::FileHdd& file, const FileIdentity& read, SortingBackup& backup, const SymbolList& ordered,
                  TraceSink& trace) {
    backup.Finish(ordered);
    RefuseChangedFile(file, read);
    PositionBehindHeader(file);
    const auto byteCount = static_cast<std::uint32_t>(ordered.size() * kSymbolRecordSize);
    std::uint32_t written = 0;
    backup.WriteBegins();
    try {
        written = file.Write(ordered.data(), byteCount);
    } catch (...) {
        WriteAgainAfterAFailedWrite(file.Path, ordered, byteCount);
        throw;
    }
    // A list without records is not written, so there is nothing to flush.
    if (!ordered.empty()) backup.Remove(file);
    trace.WrittenSize(written);
}

// Trace mode needs room in the ordered list for the selection; plain mode leaves it as it is.
void SortRecords(Utils::FileHdd& file, const FileIdentity& opened, SymbolList& working, SymbolList& ordered,
                 std::uint32_t count, TraceSink& trace) {
    FitList(working, count);
    if (trace.Shown()) FitList(ordered, count);
    LoadRecords(file, working, trace);
    const FileIdentity read = WithRecordsRead(opened, working);
    SortingBackup backup(file, opened.size, working, read.recordsDigest);
    StoreRecords(file, read, backup, OrderRecords(working, ordered, trace), trace);
}

}  // namespace

std::optional<UnreachedServer> SortSymbolFile(const std::string& folder, TraceSink& trace, Utils::FileHdd& file,
                                              SymbolList& working, SymbolList& ordered) {
    const std::string path = folder + "\\symbols.sel";
    trace.FolderHeader(path);
    const Utils::PathKind kind = Utils::GetPathKind(path);
    if (kind != Utils::PathKind::File) return PassOverFolderWithoutFile(folder, path, kind, trace);
    OpenSharingOnlyReads(file, path);
    const std::uint32_t size = file.Size32();
    FileIdentity opened = IdentifyOpenedFile(file);
    if (RestoreFromSortingBackup(file, opened.size)) opened = IdentifyOpenedFile(file);
    trace.FileSize(size);
    PositionBehindHeader(file);
    const std::uint32_t count = RecordCount(size);
    trace.RecordCount(count);
    SortRecords(file, opened, working, ordered, count, trace);
    return std::nullopt;
}
