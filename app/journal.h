// The sorting backup of a symbols.sel, a rollback journal: before a file's one write, the records
// as read go to symbols.sel.sorting-backup beside it and to the disk, so that a run ended part of
// the way through the write (killed, the power cut) leaves what is needed to put the file back
// whole, which the next run does before it sorts the file.
//
// The backup holds the record region as read, then a trailer: a magic and version, the record
// count, the file's size, a checksum of the records as read and one of the same records in order,
// and a checksum of the trailer itself, each the records' digest of those bytes. A backup without
// a whole, matching trailer was never finished, and so the file was never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys.h"
#include "symbol_record.h"
#include "utils/file_hdd.h"

// The backup's name beside a symbols.sel, and the names of one that is kept, never applied.
std::string SortingBackupPath(const std::string& filePath);
std::string IncompleteBackupPath(const std::string& filePath);
std::string OutdatedBackupPath(const std::string& filePath);

// What a backup tells, once read and checked.
struct SortingBackupContent {
    std::uint64_t fileSize = 0;
    SymbolList records;  // as they were read, in file order
    std::uint64_t sortedChecksum = 0;
};

// The trailer that finishes a backup of count records.
struct BackupTrailer {
    std::uint32_t count = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t recordsChecksum = 0;
    std::uint64_t sortedChecksum = 0;
};
std::string TrailerBytes(const BackupTrailer& trailer);
// What the bytes of a backup file tell; none when they are not a finished backup (cut short, torn,
// of another version).
std::optional<SortingBackupContent> ReadSortingBackupBytes(std::string_view bytes);

// One run's backup of the file it sorts. Made once the records are read and before they are
// ordered; a failure before the file's write removes it again, and from the write on it stays
// until the file is whole on the disk. While it lives no signal that can be held back ends the
// run, so that only what nothing can hold (SIGKILL, a power cut) leaves a backup behind. A file
// without records, which the write leaves as it is, needs none; nor can a file have one whose path
// is too long for the backup's name (within 15 bytes of the longest path).
class SortingBackup {
public:
    // Refuses the file when the system's limit on the size of the files the program writes is
    // below what the backup or the write reaches; then writes the records to a new backup. Throws
    // the refusal or the failed call's text, with nothing left behind and the file untouched. The
    // records' digest is the one the check before the write compares, taken once for both.
    SortingBackup(const Utils::FileHdd& file, std::uint64_t fileSize, const SymbolList& records,
                  std::uint64_t recordsDigest);
    ~SortingBackup();
    SortingBackup(const SortingBackup&) = delete;
    SortingBackup& operator=(const SortingBackup&) = delete;

    // Once the records are in order: finishes the backup and flushes it to the disk.
    void Finish(const SymbolList& ordered);
    // Right before the file's write: the backup is now needed to put the file back.
    void WriteBegins() { writeBegan_ = true; }
    // Once the write of records succeeded: flushes the file to the disk (a file too deep for a
    // backup too), then removes the backup.
    void Remove(const Utils::FileHdd& file);

private:
    // Whether this file has a backup at all.
    bool Made() const { return !backup_.Path.empty(); }
    void Discard() noexcept;

    const Sys::SignalsHeld held_;
    Utils::FileHdd backup_;
    std::uint64_t fileSize_;
    std::uint64_t recordsChecksum_;
    bool created_ = false;
    bool writeBegan_ = false;
};

// Right after the file is opened and identified, before it is read: when a backup lies beside it,
// puts the file back whole and removes the backup. A file that the interrupted write finished
// stays sorted; one written part of the way gets its records as read back. A backup that was never
// finished, or whose file another program has changed since, is never applied: it is renamed to
// say what it is and the run stops with a box naming it. Returns whether the file was written.
bool RestoreFromSortingBackup(Utils::FileHdd& file, std::uint64_t fileSize);
