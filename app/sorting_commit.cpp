#include "sorting_commit.h"

#include <algorithm>

#include "backup_names.h"
#include "call_failure_text.h"
#include "journal.h"
#include "ordering.h"
#include "platform/threads.h"
#include "program_paths.h"
#include "records_digest.h"
#include "system_handle.h"
#include "utils/paths.h"

namespace {

std::uint32_t RecordBytes(std::size_t count) { return static_cast<std::uint32_t>(count * kSymbolRecordSize); }

// A file too short for its header holds no records: without this guard the count would wrap to
// 33554431 and the run would die asking for 4 GiB instead of leaving the file as it is.
std::uint32_t RecordCount(std::uint32_t fileSize) {
    if (fileSize < kSymbolFileHeaderSize) return 0;
    return (fileSize - kSymbolFileHeaderSize) / static_cast<std::uint32_t>(kSymbolRecordSize);
}

// ---- The file -----------------------------------------------------------------------------------

void PositionBehindHeader(Utils::FileHdd& file) {
    file.SetPointer(static_cast<std::int32_t>(kSymbolFileHeaderSize), FILE_BEGIN);
}

// Others may read the file while the run holds it, but nobody may write it: a second run, or any
// program writing between this run's reads and its write, would have records lost or doubled.
// An opener that asks to write is refused with a sharing violation instead. Where a file system
// keeps no locks, the Linux program guards the file by a lock file beside it: an open refused while
// one stands there was refused by the run that made it, and the box names that lock file, which
// only a run killed on another machine or in another container leaves behind for good.
void OpenSharingOnlyReads(Utils::FileHdd& file, const std::string& path) {
    file.Init(path, nullptr, true);
    file.ShareMode = FILE_SHARE_READ;
    try {
        file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
    } catch (const std::string&) {
        const std::string lockFile = Sys::LockFileOf(file.Path);
        if (lockFile.empty()) throw;
        throw "\nФайл \"symbols.sel\" занят другим запуском приложения:\n" + file.Path +
            "\nЕго файл блокировки:\n" + lockFile + "\nФайл не отсортирован.";
    }
}

void FlushToDisk(const Utils::FileHdd& file) {
    CheckedCall("FlushToDisk", "Не записаны на диск данные файла:", file.Path,
                [&] { return Sys::FlushFileBuffers(file.Handle); });
}

// A file system that keeps no flush of a folder (a network share, FAT) refuses it so.
bool KeepsNoFolderFlush(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
}

// A new file's name is written to the disk with its folder, not with the file: the flush of a file
// may leave it only in memory (Wine 8.0: the flush is an fsync of the file alone), and a power cut
// would then lose the journal while the file is half written. The folder is opened as a folder
// that may be written and flushed; where the file system refuses that flush, the name is as safe as
// it keeps it.
void FlushFolder(const std::string& folder) {
    const SystemHandle opened(CheckedCall(
        "FlushFolder", "Не открыт каталог:", folder,
        [&] {
            return Sys::CreateFileA(folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        },
        [](HANDLE handle) { return handle == INVALID_HANDLE_VALUE || handle == nullptr; }));
    const auto flushed =
        CallReadingLastError([&] { return Sys::FlushFileBuffers(opened.Get()); }, [](BOOL done) { return !done; });
    if (flushed.failed && !KeepsNoFolderFlush(flushed.error))
        throw CallFailureText("FlushFolder", "Не записан на диск каталог:", folder, flushed.error);
}

// A write that fails part of the way has put some records over others, and a record written over
// with another one is lost from the file. Writing the whole list once more, through a handle of its
// own (the failed write closed the file), leaves the file completely rewritten instead. It is the
// first failure that the run reports, so whatever this attempt meets is let go.
void WriteAgainAfterAFailedWrite(const std::string& path, const SymbolList& sorted) noexcept {
    try {
        Utils::FileHdd again;
        OpenSharingOnlyReads(again, path);
        PositionBehindHeader(again);
        again.Write(sorted.data(), RecordBytes(sorted.size()));
    } catch (...) {
    }
}

// ---- The journal --------------------------------------------------------------------------------

// Whether the journal was there to be removed. The exe under Wine and the Linux program do not see
// each other's share modes, so a run of the one may find the other's journal, put the file back,
// sort it and remove the journal first: a journal gone is no failure of the removal.
bool RemovedJournal(const std::string& journalPath) {
    const auto removed =
        CallReadingLastError([&] { return Sys::DeleteFileA(journalPath.c_str()); }, [](BOOL done) { return !done; });
    if (removed.failed && removed.error != ERROR_FILE_NOT_FOUND)
        throw CallFailureText("RemoveSortingBackup", "Не удалена резервная копия файла:", journalPath, removed.error);
    return !removed.failed;
}

// A journal that is never to be applied is kept for the user under a name that says why; one kept
// earlier for the same reason gives way to it.
[[noreturn]] void KeepJournal(const std::string& journalPath, const std::string& keptPath, const std::string& why,
                              const std::string& filePath) {
    OwnFileAt(keptPath);
    CheckedCall("KeepSortingBackup", "Не переименована резервная копия файла:", journalPath,
                [&] { return Sys::MoveFileExA(journalPath.c_str(), keptPath.c_str(), MOVEFILE_REPLACE_EXISTING); });
    throw "\n" + why + "\n" + filePath + "\nКопия сохранена под именем:\n" + keptPath + "\nФайл не отсортирован.";
}

std::string WholeFile(const std::string& path) {
    Utils::FileHdd file;
    file.Init(path, nullptr, true);
    file.DesiredAccess = GENERIC_READ;
    file.ShareMode = FILE_SHARE_READ;
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
    std::string bytes(file.Size32(), '\0');
    file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

SymbolList RecordsNow(Utils::FileHdd& file, std::size_t count) {
    SymbolList records(count);
    PositionBehindHeader(file);
    file.Read(records.data(), RecordBytes(count));
    return records;
}

// What the verdict needs, read in this order and no further than it needs: whether a journal is
// there, then the journal, then the file's records.
BackupFindings FindJournal(Utils::FileHdd& file, std::uint64_t fileSize, const std::string& journalPath) {
    BackupFindings found;
    found.fileSize = fileSize;
    // What the search shows at the name may be a link, a FIFO or a folder: only a regular file of one
    // name is read as a journal.
    found.backupThere = Utils::GetPathKind(journalPath) != Utils::PathKind::Absent && OwnFileAt(journalPath);
    if (!found.backupThere) return found;
    found.backup = FinishedBackupOf(WholeFile(journalPath));
    if (VerdictNeedsRecords(found)) found.recordsNow = RecordsNow(file, found.backup->content.records.size());
    return found;
}

}  // namespace

SortingCommit::SortingCommit(Utils::FileHdd& file, const std::string& path) : file_(file) {
    OpenSharingOnlyReads(file_, path);
    size_ = file_.Size32();
    identity_ = IdentifyOpenedFile(file_);
    RollBackHotJournals();
}

SortingCommit::~SortingCommit() {
    if (state_ == State::JournalBegun || state_ == State::JournalFinished) DiscardJournal();
}

// One backup per file, beside the file itself, whatever name the run reached it by: beside a link's
// target, so that a run on any name of the file finds it. Under either of its names (journal.h).
void SortingCommit::RollBackHotJournals() {
    for (const BackupNames& names : BackupNamesBeside(identity_.finalPath)) RollBackHotJournal(names);
}

// The one answer to each verdict (journal.h).
void SortingCommit::RollBackHotJournal(const BackupNames& names) {
    const std::string& journalPath = names.backup;
    const BackupFindings found = FindJournal(file_, identity_.size, journalPath);
    const BackupVerdict verdict = JudgeSortingBackup(found);
    switch (verdict) {
    case BackupVerdict::None:
        return;
    case BackupVerdict::Unfinished:
        KeepJournal(journalPath, names.incomplete,
                    "Резервная копия файла \"symbols.sel\", оставшаяся от прерванной сортировки, не закончена и не "
                    "применена:",
                    file_.Path);
    case BackupVerdict::Outdated:
        KeepJournal(journalPath, names.outdated,
                    "Файл \"symbols.sel\" изменён другой программой после прерванной сортировки, его резервная копия "
                    "не применена:",
                    file_.Path);
    case BackupVerdict::Torn:
        // The system cuts a write off at its limit on file size too (and on Linux ends the program).
        RefuseBeyondFileSizeLimit(found.backup->content.records);
        PositionBehindHeader(file_);
        file_.Write(found.backup->content.records.data(), RecordBytes(found.backup->content.records.size()));
        [[fallthrough]];
    case BackupVerdict::Whole:
        // What the interrupted run wrote may still be only in memory: the journal goes once it is not.
        FlushToDisk(file_);
        RemovedJournal(journalPath);
    }
    // The file put back is not the file identified: its times have changed.
    if (verdict == BackupVerdict::Torn) identity_ = IdentifyOpenedFile(file_);
}

std::uint32_t SortingCommit::Commit(RecordsInMemory& records) {
    // 1. The records are read, and the file size limit is compared with what the commit will write.
    const SymbolList& read = ReadRecords(records);
    if (IsInNameOrder(read)) return LeaveInOrder(records, read);
    RefuseBeyondFileSizeLimit(read);
    // Trace mode's ordering comes first, while Ctrl+C still ends the run with the file untouched.
    const SymbolList* sorted = records.OrdersAside() ? &records.Order() : nullptr;
    // 2. The records as read go to a new journal, while their digest is taken (a list left in order
    // needs none) and plain mode's order is worked out beside it.
    JournalBesideOrder(records.AsRead(), records.BeginOrder());
    // 3. The records are put in order (plain mode's in the list read, once the journal has it), and
    // the journal is finished and goes to the disk.
    if (!sorted) sorted = &records.Order();
    FinishJournal(*sorted);
    // 4. The checks before the write.
    CheckBeforeTheWrite();
    // 5. The one in-place write, and the file's flush.
    const std::uint32_t written = WriteInPlace(*sorted);
    // 6. The journal's removal.
    RemoveJournal(*sorted);
    return written;
}

const SymbolList& SortingCommit::ReadRecords(RecordsInMemory& records) {
    PositionBehindHeader(file_);
    return records.Read(file_, RecordCount(size_));
}

// A list in order already is left as it is, and the file is closed at once: no lock of the run's
// outlasts the read, though the trace may still show the ordering's table. A file without records
// is in order.
std::uint32_t SortingCommit::LeaveInOrder(RecordsInMemory& records, const SymbolList& read) {
    // Counted before the mode's ordering takes the records out of the list read.
    const std::uint32_t recordBytes = RecordBytes(read.size());
    file_.Close(file_.Handle);
    state_ = State::LeftInOrder;
    records.ShowOrder();
    return recordBytes;
}

// The system cuts a write off at its limit on file size (and on Linux ends the program), which in
// the middle of the write would lose records; the journal reaches a little further than the file.
void SortingCommit::RefuseBeyondFileSizeLimit(const SymbolList& read) const {
    const std::uint64_t reached =
        std::max<std::uint64_t>(identity_.size, RecordBytes(read.size()) + std::uint64_t{kSortingBackupTrailerSize});
    const std::uint64_t limit = Sys::FileSizeLimit();
    if (reached <= limit) return;
    throw "\nРазмер файлов, которые программе разрешено записывать, ограничен системой: " + std::to_string(limit) +
        " байт, а сортировка файла \"symbols.sel\" записывает до " + std::to_string(reached) + " байт:\n" +
        file_.Path + "\nФайл не отсортирован.";
}

// Made only where no file of its name is, and shared with nobody while the commit has it.
void SortingCommit::BeginJournal(const SymbolList& read) {
    // The final path is never longer than the longest path (a longer one does not lead back to the
    // file, which is refused as a link to another), so the short name always fits.
    journal_.Init(BackupNamesBeside(identity_.finalPath).front().backup, nullptr, true);
    journal_.ShareMode = 0;
    // Its bytes are for the disk alone: written through, they need no room in the system's cache.
    journal_.FlagsAndAttributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH;
    journal_.Handle = journal_.PrimeCreate(journal_.Path, CREATE_NEW);
    // An open that failed without a recorded error made no journal; the write below says so.
    if (journal_.Handle != nullptr) state_ = State::JournalBegun;
    journal_.Write(read.data(), RecordBytes(read.size()));
}

// Shorter lists are hashed, and their keys sorted, sooner than a thread of the pool takes the work;
// their keys are sorted in step 3.
constexpr std::size_t kBesideTheJournalFrom = 4096;

// The work beside the journal reads the records as the journal's write does, and makes no system
// call, so that the run's calls come in the same order whatever the threads do. The signals are
// held first, for the journal's write.
void SortingCommit::JournalBesideOrder(const SymbolList& read, const std::function<void()>& ordering) {
    held_.emplace();
    if (read.size() < kBesideTheJournalFrom) {
        identity_ = WithRecordsRead(identity_, read);
        return BeginJournal(read);
    }
    FileIdentity withRecords;
    Threads::Beside beside([&, opened = identity_] {
        withRecords = WithRecordsRead(opened, read);
        if (ordering) ordering();
    });
    BeginJournal(read);
    beside.Join();
    identity_ = withRecords;
}

void SortingCommit::FinishJournal(const SymbolList& sorted) {
    if (state_ != State::JournalBegun) return;
    const std::string trailer = TrailerBytes(
        {static_cast<std::uint32_t>(sorted.size()), identity_.size, identity_.recordsDigest, RecordsDigest(sorted)});
    journal_.Write(trailer.data(), static_cast<std::uint32_t>(trailer.size()));
    FlushToDisk(journal_);
    journal_.Close(journal_.Handle);
    state_ = State::JournalFinished;
    FlushFolder(ParentFolder(journal_.Path));
}

void SortingCommit::CheckBeforeTheWrite() { RefuseChangedFile(file_, identity_); }

// Nothing reaches the disk before this single write but the journal, so a failure earlier leaves
// the file as it was; nor does anything while another program has changed the file since its
// records were read. A write that does not end leaves the journal for the next run to put the
// file back.
std::uint32_t SortingCommit::WriteInPlace(const SymbolList& sorted) {
    PositionBehindHeader(file_);
    if (state_ == State::JournalFinished) state_ = State::JournalHot;
    std::uint32_t written = 0;
    try {
        written = file_.Write(sorted.data(), RecordBytes(sorted.size()));
    } catch (...) {
        WriteAgainAfterAFailedWrite(file_.Path, sorted);
        throw;
    }
    FlushToDisk(file_);
    return written;
}

// A journal that another run removed first is no failure once the file is seen to hold the records
// in order.
void SortingCommit::RemoveJournal(const SymbolList& sorted) {
    if (state_ == State::JournalHot && !RemovedJournal(journal_.Path))
        RefuseOtherRecords(file_, RecordBytes(sorted.size()), RecordsDigest(sorted));
    state_ = State::Committed;
    held_.reset();
}

// Before the file's write nothing needs the journal; what fails here leaves it to the next run,
// which finds the file as the journal has it and removes it then.
void SortingCommit::DiscardJournal() noexcept {
    try {
        journal_.Close(journal_.Handle);
    } catch (...) {
    }
    Sys::DeleteFileA(journal_.Path.c_str());
}

SymbolFileOrder ReadSymbolFileOrder(const std::string& path) {
    Utils::FileHdd file;
    file.Init(path, nullptr, true);
    file.DesiredAccess = GENERIC_READ;
    file.ShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
    const std::uint32_t count = RecordCount(file.Size32());
    IdentifyOpenedFile(file);
    SymbolList records(count);
    PositionBehindHeader(file);
    if (count > 0) file.Read(records.data(), RecordBytes(count));
    file.Close(file.Handle);
    return {count, IsInNameOrder(records)};
}
