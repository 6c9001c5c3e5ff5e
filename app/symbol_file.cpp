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

// Trace mode reads one record at a time and writes its row as it arrives.
void LoadRecordsTraced(Utils::FileHdd& file, SymbolList& working) {
    Trace::InstrumentTableHead();
    for (std::uint32_t index = 0; index < working.size(); ++index) {
        file.Read(&working[index], kSymbolRecordSize);
        Trace::InstrumentRow(index, working[index]);
    }
    Trace::InstrumentTableFoot();
}

// Plain mode reads all records with one call. A file shortened since its size was read fails it
// as it would fail the first record read one at a time.
void LoadRecordsWhole(Utils::FileHdd& file, SymbolList& records) {
    if (records.empty()) return;
    file.Read(records.data(), static_cast<std::uint32_t>(records.size() * kSymbolRecordSize));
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
                  bool trace) {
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
    if (trace) Trace::WrittenSize(written);
}

// The selection moves the records from the working list into the ordered one, each step traced.
void SortTraced(Utils::FileHdd& file, const FileIdentity& opened, SymbolList& working, SymbolList& ordered,
                std::uint32_t count) {
    FitList(working, count);
    FitList(ordered, count);
    LoadRecordsTraced(file, working);
    const FileIdentity read = WithRecordsRead(opened, working);
    SortingBackup backup(file, opened.size, working, read.recordsDigest);
    OrderSymbolRecords(working, ordered);
    StoreRecords(file, read, backup, ordered, true);
}

// The records are put in order in the list they were read into; the ordered list stays empty.
void SortPlain(Utils::FileHdd& file, const FileIdentity& opened, SymbolList& records, std::uint32_t count) {
    FitList(records, count);
    LoadRecordsWhole(file, records);
    const FileIdentity read = WithRecordsRead(opened, records);
    SortingBackup backup(file, opened.size, records, read.recordsDigest);
    SortSymbolRecords(records);
    StoreRecords(file, read, backup, records, false);
}

}  // namespace

std::optional<UnreachedServer> SortSymbolFile(const std::string& folder, bool trace, Utils::FileHdd& file,
                                              SymbolList& working, SymbolList& ordered) {
    const std::string path = folder + "\\symbols.sel";
    if (trace) Trace::FolderHeader(path);
    const Utils::PathKind kind = Utils::GetPathKind(path);
    if (kind != Utils::PathKind::File) return PassOverFolderWithoutFile(folder, path, kind, trace);
    OpenSharingOnlyReads(file, path);
    const std::uint32_t size = file.Size32();
    FileIdentity opened = IdentifyOpenedFile(file);
    if (RestoreFromSortingBackup(file, opened.size)) opened = IdentifyOpenedFile(file);
    if (trace) Trace::FileSize(size);
    PositionBehindHeader(file);
    const std::uint32_t count = RecordCount(size);
    if (trace) Trace::RecordCount(count);
    if (trace)
        SortTraced(file, opened, working, ordered, count);
    else
        SortPlain(file, opened, working, count);
    return std::nullopt;
}
