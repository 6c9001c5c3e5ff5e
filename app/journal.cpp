#include "journal.h"

#include <algorithm>
#include <cstring>

#include "call_failure_text.h"
#include "ordering.h"
#include "platform/sys.h"
#include "records_digest.h"
#include "utils/paths.h"

namespace {

// Beside symbols.sel, and never longer than the backup's name, so that a file whose backup has a
// path the system takes has kept backups that it takes too.
constexpr std::string_view kBackupSuffix = ".sorting-backup";
constexpr std::string_view kIncompleteSuffix = ".partial-backup";
constexpr std::string_view kOutdatedSuffix = ".old-backup";
static_assert(kIncompleteSuffix.size() <= kBackupSuffix.size() && kOutdatedSuffix.size() <= kBackupSuffix.size());
constexpr std::string_view kMagic = "QVSORTBK";
constexpr std::uint32_t kVersion = 1;
// magic 8, version 4, record count 4, file size 8, records' checksum 8, sorted checksum 8, and the
// checksum of those 40 bytes 8.
constexpr std::size_t kTrailerSize = 48;
constexpr std::size_t kCheckedTrailerBytes = 40;

// ---- Trailer ------------------------------------------------------------------------------------

void PutLittle(std::string& bytes, std::uint64_t value, int size) {
    for (int index = 0; index < size; ++index) bytes += static_cast<char>((value >> (8 * index)) & 0xFF);
}

std::uint64_t LittleAt(std::string_view bytes, std::size_t offset, int size) {
    std::uint64_t value = 0;
    for (int index = size - 1; index >= 0; --index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(index)]);
    return value;
}

std::uint32_t RecordBytes(std::size_t count) { return static_cast<std::uint32_t>(count * kSymbolRecordSize); }

// ---- Texts --------------------------------------------------------------------------------------

// Built like the file object's texts: the function, what it could not do to which file, and the
// system's error, read right after the failed call.
[[noreturn]] void ThrowCallFailure(const char* function, const char* what, const std::string& path) {
    throw CallFailureText(function, what, path, Sys::GetLastError());
}

[[noreturn]] void ThrowKeptBackup(const std::string& why, const std::string& filePath, const std::string& keptPath) {
    throw "\n" + why + "\n" + filePath + "\nКопия сохранена под именем:\n" + keptPath + "\nФайл не отсортирован.";
}

// ---- Calls --------------------------------------------------------------------------------------

void FlushToDisk(const Utils::FileHdd& file) {
    Sys::SetLastError(0);
    if (!Sys::FlushFileBuffers(file.Handle))
        ThrowCallFailure("FlushToDisk", "Не записаны на диск данные файла:", file.Path);
}

void DeleteBackup(const std::string& backupPath) {
    Sys::SetLastError(0);
    if (!Sys::DeleteFileA(backupPath.c_str()))
        ThrowCallFailure("RemoveSortingBackup", "Не удалена резервная копия файла:", backupPath);
}

// A backup that is never to be applied is kept for the user under a name that says why; one kept
// earlier for the same reason gives way to it.
[[noreturn]] void KeepBackup(const std::string& backupPath, const std::string& keptPath, const std::string& why,
                             const std::string& filePath) {
    Sys::SetLastError(0);
    if (!Sys::MoveFileExA(backupPath.c_str(), keptPath.c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowCallFailure("KeepSortingBackup", "Не переименована резервная копия файла:", backupPath);
    ThrowKeptBackup(why, filePath, keptPath);
}

// The system cuts a write off at its limit on file size (and on Linux ends the program), which in
// the middle of the write would lose records; the backup reaches a little further than the file.
void RefuseBeyondFileSizeLimit(const std::string& filePath, std::uint64_t fileSize, std::size_t count) {
    const std::uint64_t reached = std::max<std::uint64_t>(fileSize, RecordBytes(count) + std::uint64_t{kTrailerSize});
    const std::uint64_t limit = Sys::FileSizeLimit();
    if (reached <= limit) return;
    throw "\nРазмер файлов, которые программе разрешено записывать, ограничен системой: " + std::to_string(limit) +
        " байт, а сортировка файла \"symbols.sel\" записывает до " + std::to_string(reached) + " байт:\n" + filePath +
        "\nФайл не отсортирован.";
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
    file.SetPointer(static_cast<std::int32_t>(kSymbolFileHeaderSize), FILE_BEGIN);
    file.Read(records.data(), RecordBytes(count));
    return records;
}

// What an interrupted write leaves: at every byte either the byte as read or the byte in order.
bool IsPartlyWritten(const SymbolList& now, const SymbolList& read, const SymbolList& sorted) {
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

std::string TrailerBytes(const BackupTrailer& trailer) {
    std::string bytes(kMagic);
    PutLittle(bytes, kVersion, 4);
    PutLittle(bytes, trailer.count, 4);
    PutLittle(bytes, trailer.fileSize, 8);
    PutLittle(bytes, trailer.recordsChecksum, 8);
    PutLittle(bytes, trailer.sortedChecksum, 8);
    PutLittle(bytes, RecordsDigest(bytes.data(), bytes.size()), 8);
    return bytes;
}

std::optional<SortingBackupContent> ReadSortingBackupBytes(std::string_view bytes) {
    if (bytes.size() < kTrailerSize) return std::nullopt;
    const std::string_view trailer = bytes.substr(bytes.size() - kTrailerSize);
    if (!trailer.starts_with(kMagic) || LittleAt(trailer, 8, 4) != kVersion ||
        LittleAt(trailer, kCheckedTrailerBytes, 8) != RecordsDigest(trailer.data(), kCheckedTrailerBytes))
        return std::nullopt;
    const std::uint64_t count = LittleAt(trailer, 12, 4);
    const std::string_view records = bytes.substr(0, bytes.size() - kTrailerSize);
    if (records.size() != count * kSymbolRecordSize ||
        RecordsDigest(records.data(), records.size()) != LittleAt(trailer, 24, 8))
        return std::nullopt;
    SortingBackupContent content{LittleAt(trailer, 16, 8), SymbolList(count), LittleAt(trailer, 32, 8)};
    std::memcpy(content.records.data(), records.data(), records.size());
    return content;
}

SortingBackup::SortingBackup(const Utils::FileHdd& file, std::uint64_t fileSize, const SymbolList& records,
                             std::uint64_t recordsDigest)
    : fileSize_(fileSize), recordsChecksum_(recordsDigest) {
    if (records.empty()) return;
    RefuseBeyondFileSizeLimit(file.Path, fileSize, records.size());
    // A symbols.sel whose path is within a few bytes of the longest the system takes has none.
    if (!Utils::IsValidPath(SortingBackupPath(file.Path))) return;
    backup_.Init(SortingBackupPath(file.Path), nullptr, true);
    // Nobody else may change it while it is needed; a backup already there is never written over.
    backup_.ShareMode = 0;
    // Its bytes are for the disk alone: written through, they need no room in the system's cache.
    backup_.FlagsAndAttributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH;
    backup_.Handle = backup_.PrimeCreate(backup_.Path, CREATE_NEW);
    created_ = backup_.Handle != nullptr;
    try {
        backup_.Write(records.data(), RecordBytes(records.size()));
    } catch (...) {
        Discard();
        throw;
    }
}

SortingBackup::~SortingBackup() {
    if (!writeBegan_) Discard();
}

void SortingBackup::Finish(const SymbolList& ordered) {
    if (!Made()) return;
    const std::string trailer =
        TrailerBytes({static_cast<std::uint32_t>(ordered.size()), fileSize_, recordsChecksum_, RecordsDigest(ordered)});
    backup_.Write(trailer.data(), static_cast<std::uint32_t>(trailer.size()));
    FlushToDisk(backup_);
    backup_.Close(backup_.Handle);
}

void SortingBackup::Remove(const Utils::FileHdd& file) {
    FlushToDisk(file);
    if (Made()) DeleteBackup(backup_.Path);
}

// Before the file's write nothing needs the backup; what fails here leaves it to the next run,
// which finds the file as the backup has it and removes it then.
void SortingBackup::Discard() noexcept {
    if (!created_) return;
    created_ = false;
    try {
        backup_.Close(backup_.Handle);
    } catch (...) {
    }
    Sys::DeleteFileA(backup_.Path.c_str());
}

bool RestoreFromSortingBackup(Utils::FileHdd& file, std::uint64_t fileSize) {
    const std::string backupPath = SortingBackupPath(file.Path);
    if (Utils::GetPathKind(backupPath) != Utils::PathKind::File) return false;
    std::optional<SortingBackupContent> backup = ReadSortingBackupBytes(WholeFile(backupPath));
    SymbolList sorted;
    if (backup) {
        sorted = backup->records;
        SortSymbolRecords(sorted);
    }
    if (!backup || RecordsDigest(sorted) != backup->sortedChecksum)
        KeepBackup(backupPath, IncompleteBackupPath(file.Path),
                   "Резервная копия файла \"symbols.sel\", оставшаяся от прерванной сортировки, не закончена и не "
                   "применена:",
                   file.Path);
    const auto outdated = [&] {
        KeepBackup(backupPath, OutdatedBackupPath(file.Path),
                   "Файл \"symbols.sel\" изменён другой программой после прерванной сортировки, его резервная копия "
                   "не применена:",
                   file.Path);
    };
    if (fileSize != backup->fileSize) outdated();
    const SymbolList now = RecordsNow(file, backup->records.size());
    const bool whole = SameRecords(now, sorted) || SameRecords(now, backup->records);
    if (!whole && !IsPartlyWritten(now, backup->records, sorted)) outdated();
    if (!whole) {
        file.SetPointer(static_cast<std::int32_t>(kSymbolFileHeaderSize), FILE_BEGIN);
        file.Write(backup->records.data(), RecordBytes(backup->records.size()));
    }
    // What the interrupted run wrote may still be only in memory: the backup goes once it is not.
    FlushToDisk(file);
    DeleteBackup(backupPath);
    return !whole;
}
