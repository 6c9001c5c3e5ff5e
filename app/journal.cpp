/*
 * Names the backups of a symbols.sel, writes and reads the trailer that finishes one, and judges
 * what a backup found beside the file means. Bytes read from a backup pass through
 * FinishedBackupOf, which has ReadSortingBackupBytes check them and then sorts the records again.
 * Its result goes into the findings, where VerdictNeedsRecords tells the caller whether to add the
 * file's present records before JudgeSortingBackup decides. Nothing here opens a file or keeps
 * state between calls.
 */
#include "journal.h"

#include <cstring>
#include <utility>

#include "ordering.h"
#include "program_paths.h"
#include "records_digest.h"
#include "utils/paths.h"

namespace {

// Beside symbols.sel, and never longer than the backup's name, so that a file whose backup has a
// path the system takes has kept backups that it takes too.
constexpr std::string_view kBackupSuffix = ".sorting-backup";
constexpr std::string_view kIncompleteSuffix = ".partial-backup";
constexpr std::string_view kOutdatedSuffix = ".old-backup";
static_assert(kIncompleteSuffix.size() <= kBackupSuffix.size() && kOutdatedSuffix.size() <= kBackupSuffix.size());
// In the same folder, each no longer than the file's own name.
constexpr std::string_view kShortBackupName = "symbols.sbk";
constexpr std::string_view kShortIncompleteName = "symbols.pbk";
constexpr std::string_view kShortOutdatedName = "symbols.obk";
static_assert(kShortBackupName.size() == std::string_view("symbols.sel").size());
constexpr std::string_view kMagic = "QVSORTBK";
// A backup with any other version reads as none, and JudgeSortingBackup then calls it Unfinished,
// so a changed number leaves older backups unapplied.
constexpr std::uint32_t kVersion = 1;
// magic 8, version 4, record count 4, file size 8, records' digest 8, sorted digest 8, and the
// digest of those 40 bytes 8.
constexpr std::size_t kCheckedTrailerBytes = 40;
static_assert(kSortingBackupTrailerSize == kCheckedTrailerBytes + 8);

// Appends the lowest byte first, whatever the machine's own order: 300 in 4 bytes becomes 2C 01 00
// 00.
void PutLittle(std::string& bytes, std::uint64_t value, int size) {
    for (int index = 0; index < size; ++index) bytes += static_cast<char>((value >> (8 * index)) & 0xFF);
}

// Reads from the highest byte down, so 2C 01 00 00 gives 300 again. The caller makes sure that
// offset + size lies within bytes.
std::uint64_t LittleAt(std::string_view bytes, std::size_t offset, int size) {
    std::uint64_t value = 0;
    for (int index = size - 1; index >= 0; --index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(index)]);
    return value;
}

// What an interrupted write leaves: at every byte either the byte as read or the byte in order.
bool IsPartlyWritten(const SymbolList& now, const SymbolList& read, const SymbolList& sorted) {
    // All three lists must be equally long, which JudgeSortingBackup checks first. Bytes are
    // compared rather than records, since a write can stop inside a record. With AB as read and BA
    // in order, AA and BB pass but AC does not.
    const auto* bytes = reinterpret_cast<const char*>(now.data());
    const auto* readBytes = reinterpret_cast<const char*>(read.data());
    const auto* sortedBytes = reinterpret_cast<const char*>(sorted.data());
    for (std::size_t index = 0; index < now.size() * kSymbolRecordSize; ++index)
        if (bytes[index] != readBytes[index] && bytes[index] != sortedBytes[index]) return false;
    return true;
}

bool SameRecords(const SymbolList& left, const SymbolList& right) {
    return std::memcmp(left.data(), right.data(), left.size() * kSymbolRecordSize) == 0;
}

}  // namespace

std::string SortingBackupPath(const std::string& filePath) { return filePath + std::string(kBackupSuffix); }

std::string IncompleteBackupPath(const std::string& filePath) { return filePath + std::string(kIncompleteSuffix); }

std::string OutdatedBackupPath(const std::string& filePath) { return filePath + std::string(kOutdatedSuffix); }

namespace {

BackupNames SuffixedBackupNames(const std::string& filePath) {
    return {SortingBackupPath(filePath), IncompleteBackupPath(filePath), OutdatedBackupPath(filePath)};
}

BackupNames ShortBackupNames(const std::string& filePath) {
    const std::string folder = ParentFolder(filePath) + "\\";
    return {folder + std::string(kShortBackupName), folder + std::string(kShortIncompleteName),
            folder + std::string(kShortOutdatedName)};
}

}  // namespace

std::vector<BackupNames> BackupNamesBeside(const std::string& filePath) {
    std::vector<BackupNames> names;
    if (Utils::IsValidPath(SortingBackupPath(filePath))) names.push_back(SuffixedBackupNames(filePath));
    names.push_back(ShortBackupNames(filePath));
    return names;
}

std::string TrailerBytes(const BackupTrailer& trailer) {
    // The fields begin at 0, 8, 12, 16, 24, 32 and 40; ReadSortingBackupBytes reads them at these
    // same offsets, so both change together.
    std::string bytes(kMagic);
    PutLittle(bytes, kVersion, 4);
    PutLittle(bytes, trailer.count, 4);
    PutLittle(bytes, trailer.fileSize, 8);
    PutLittle(bytes, trailer.recordsDigest, 8);
    PutLittle(bytes, trailer.sortedDigest, 8);
    // The digest is taken before PutLittle appends it, so it covers just the 40 bytes so far.
    PutLittle(bytes, RecordsDigest(bytes.data(), bytes.size()), 8);
    return bytes;
}

std::optional<SortingBackupContent> ReadSortingBackupBytes(std::string_view bytes) {
    // Without this test the subtraction below would wrap around for a shorter file.
    if (bytes.size() < kSortingBackupTrailerSize) return std::nullopt;
    const std::string_view trailer = bytes.substr(bytes.size() - kSortingBackupTrailerSize);
    if (!trailer.starts_with(kMagic) || LittleAt(trailer, 8, 4) != kVersion ||
        LittleAt(trailer, kCheckedTrailerBytes, 8) != RecordsDigest(trailer.data(), kCheckedTrailerBytes))
        return std::nullopt;
    const std::uint64_t count = LittleAt(trailer, 12, 4);
    const std::string_view records = bytes.substr(0, bytes.size() - kSortingBackupTrailerSize);
    // The count must account for every byte before the trailer, so the list made below is never
    // larger than the bytes at hand.
    if (records.size() != count * kSymbolRecordSize ||
        RecordsDigest(records.data(), records.size()) != LittleAt(trailer, 24, 8))
        return std::nullopt;
    SortingBackupContent content{LittleAt(trailer, 16, 8), SymbolList(count), LittleAt(trailer, 32, 8)};
    std::memcpy(content.records.data(), records.data(), records.size());
    return content;
}

std::optional<FinishedBackup> FinishedBackupOf(std::string_view bytes) {
    std::optional<SortingBackupContent> content = ReadSortingBackupBytes(bytes);
    if (!content) return std::nullopt;
    // Sorts a copy, since the content must keep the records in file order for putting them back.
    SymbolList sorted = content->records;
    SortSymbolRecords(sorted);
    if (RecordsDigest(sorted) != content->sortedDigest) return std::nullopt;
    return FinishedBackup{std::move(*content), std::move(sorted)};
}

bool VerdictNeedsRecords(const BackupFindings& found) {
    return found.backup && found.backup->content.fileSize == found.fileSize;
}

BackupVerdict JudgeSortingBackup(const BackupFindings& found) {
    if (!found.backupThere) return BackupVerdict::None;
    if (!found.backup) return BackupVerdict::Unfinished;
    // Records that were not read also count as Outdated, so the caller must fill recordsNow
    // whenever VerdictNeedsRecords is true, or a torn file would not be recognised.
    if (!VerdictNeedsRecords(found) || !found.recordsNow) return BackupVerdict::Outdated;
    const SymbolList& now = *found.recordsNow;
    const SymbolList& read = found.backup->content.records;
    const SymbolList& sorted = found.backup->sorted;
    if (now.size() != read.size()) return BackupVerdict::Outdated;
    // Comes before the torn test, which a whole file would pass too.
    if (SameRecords(now, sorted) || SameRecords(now, read)) return BackupVerdict::Whole;
    if (IsPartlyWritten(now, read, sorted)) return BackupVerdict::Torn;
    return BackupVerdict::Outdated;
}
