// The sorting backup of a symbols.sel, its rollback journal: before a file's one write, the records
// as read go to symbols.sel.sorting-backup beside it and to the disk, so that a run ended part of
// the way through the write (killed, the power cut) leaves what is needed to put the file back
// whole. A journal that a run left behind is a hot journal: the next run that opens the file judges
// it (below) before it reads the file. The commit that makes, finishes and removes the journal is
// SortingCommit (sorting_commit.h); this file is the journal's names, its format and the verdict.
//
// The backup holds the record region as read, then a trailer: a magic and version, the record
// count, the file's size, the digest of the records as read and the digest of the same records in
// order, and the digest of the trailer itself, each the records' digest of those bytes
// (records_digest.h). A backup without a whole, matching trailer was never finished, and so the
// file was never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symbol_record.h"

// The backup's name beside a symbols.sel, and the names of one that is kept, never applied.
std::string SortingBackupPath(const std::string& filePath);
std::string IncompleteBackupPath(const std::string& filePath);
std::string OutdatedBackupPath(const std::string& filePath);

// The names a backup and its kept copies take beside a symbols.sel: the file's name with a suffix,
// or, where the backup's would pass the longest path, names no longer than symbols.sel in the same
// folder, which always fit (symbols.sbk, symbols.pbk, symbols.obk). A run looks for a backup under
// both, since another form of the path (a drive letter, a program of the other build) may have had
// room where this one has none.
struct BackupNames {
    std::string backup;
    std::string incomplete;
    std::string outdated;
};
// The names beside a file that a run looks for a backup under, in this order: the suffixed ones
// where they fit, then the short ones. A new backup takes the first.
std::vector<BackupNames> BackupNamesBeside(const std::string& filePath);

// The backup's trailer reaches this far behind its records.
constexpr std::size_t kSortingBackupTrailerSize = 48;

// What a backup tells, once read and checked.
struct SortingBackupContent {
    std::uint64_t fileSize = 0;
    SymbolList records;  // as they were read, in file order
    std::uint64_t sortedDigest = 0;
};

// The trailer that finishes a backup of count records.
struct BackupTrailer {
    std::uint32_t count = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t recordsDigest = 0;
    std::uint64_t sortedDigest = 0;
};
std::string TrailerBytes(const BackupTrailer& trailer);
// What the bytes of a backup file tell; none when they are not a finished backup (cut short, torn,
// of another version).
std::optional<SortingBackupContent> ReadSortingBackupBytes(std::string_view bytes);

// ---- The verdict on a hot journal ---------------------------------------------------------------

// A finished backup, with its records in this program's order: the file as the interrupted write
// would have left it.
struct FinishedBackup {
    SortingBackupContent content;
    SymbolList sorted;
};

// The bytes of a backup file as a finished backup; none when they are not one, or when their records
// in order are not those the backup names (another build's order, which cannot tell which is which).
std::optional<FinishedBackup> FinishedBackupOf(std::string_view bytes);

// What a run finds beside the file it has just opened, and in it.
struct BackupFindings {
    bool backupThere = false;
    // None when the backup is not finished, or its order is not the one this program makes.
    std::optional<FinishedBackup> backup;
    std::uint64_t fileSize = 0;
    // The file's records now, read only when the verdict turns on them.
    std::optional<SymbolList> recordsNow;
};

// Whether the verdict turns on the file's records: a finished backup, and the file of the size it
// names.
bool VerdictNeedsRecords(const BackupFindings& found);

enum class BackupVerdict : std::uint8_t {
    None,        // no backup: the last run on the file ended as it should
    Unfinished,  // the run ended while it made the backup, before the file's write: the file is as read
    Outdated,    // the file has changed since (another size, a byte neither as read nor in order)
    Whole,       // the file holds the records as read or in order: the write had not begun, or had ended
    Torn,        // every byte as read or in order: a write cut short, or pages of it lost in a power cut
};

// Judges, without the disk, what the findings are. A backup that is unfinished or outdated is
// never applied; a whole file needs only the backup's removal; a torn one gets its records as read.
BackupVerdict JudgeSortingBackup(const BackupFindings& found);
