#include "file_identity.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "call_failure_text.h"
#include "platform/sys.h"
#include "records_digest.h"
#include "utils/paths.h"

namespace {

constexpr std::string_view kSymbolFileName = "symbols.sel";
// The longest path the system has, with its terminating zero: the final path takes one call. An
// answer not below the buffer's size says it is too small (Windows counts the zero, Wine not).
constexpr DWORD kLongestFinalPath = 32768;
constexpr std::string_view kLongPathPrefix = "\\\\?\\";
constexpr std::string_view kNetworkPathPrefix = "\\\\?\\UNC\\";
// The size the records are counted from is a 32-bit number.
constexpr std::uint64_t kLargestSize = 0xFFFFFFFF;

using WideText = std::basic_string<WCHAR>;

// In the system's long form, \\?\ and the path, as code page text (for the box and a look-up) and
// as the names really are (for comparing them: code page text may have a letter put for another).
template <class Char, class Query>
std::basic_string<Char> FinalPath(HANDLE handle, const std::string& path, Query query, const char* function) {
    std::basic_string<Char> finalPath(kLongestFinalPath, Char{});
    const DWORD length = CheckedCall(
        function, "Не получен конечный путь к файлу:", path,
        [&] { return query(handle, finalPath.data(), kLongestFinalPath, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS); },
        [](DWORD answer) { return answer == 0 || answer >= kLongestFinalPath; });
    finalPath.resize(length);
    return finalPath;
}

std::string FinalPathOf(const Utils::FileHdd& file) { return FinalPathByHandle(file.Handle, file.Path, "FinalPathOf"); }

WideText ExactFinalPathOf(const Utils::FileHdd& file) {
    return FinalPath<WCHAR>(file.Handle, file.Path, Sys::GetFinalPathNameByHandleW, "ExactFinalPathOf");
}

WCHAR AsciiLower(WCHAR letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<WCHAR>(letter - 'A' + 'a') : letter; }

// Windows finds symbols.sel in any letter case; any other character, however alike it looks (a
// full-width letter, an accented one, a trailing dot or space), makes another name.
bool EndsInSymbolFileName(const WideText& finalPath) {
    const std::size_t separator = finalPath.rfind(WCHAR{'\\'});
    const std::basic_string_view<WCHAR> name =
        std::basic_string_view<WCHAR>(finalPath).substr(separator == WideText::npos ? 0 : separator + 1);
    return std::equal(name.begin(), name.end(), kSymbolFileName.begin(), kSymbolFileName.end(),
                      [](WCHAR left, char right) { return AsciiLower(left) == static_cast<WCHAR>(right); });
}

std::uint64_t Joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE handle, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION information{};
    CheckedCall("IdentityOf", "Не получены размер и время последней записи файла:", path,
                [&] { return Sys::GetFileInformationByHandle(handle, &information); });
    return information;
}

std::uint64_t ChangeTimeOf(const Utils::FileHdd& file) {
    FILE_BASIC_INFO information{};
    CheckedCall("ChangeTimeOf", "Не получено время изменения файла:", file.Path, [&] {
        return Sys::GetFileInformationByHandleEx(file.Handle, FileBasicInfo, &information, sizeof information);
    });
    return static_cast<std::uint64_t>(information.ChangeTime.QuadPart);
}

// Files a filter driver keeps are reparse points too, though each is the file itself: cloud-file
// placeholders (OneDrive), deduplicated files, files moved out to slower storage. Only a reparse
// point whose tag is a name surrogate, such as a mount point or a symbolic link, leads to another
// named file.
constexpr DWORD kNameSurrogateTagBit = 0x20000000;

DWORD ReparseTagOf(const Utils::FileHdd& file) {
    FILE_ATTRIBUTE_TAG_INFO information{};
    CheckedCall("ReparseTagOf", "Не получен вид точки повторного анализа файла:", file.Path, [&] {
        return Sys::GetFileInformationByHandleEx(file.Handle, FileAttributeTagInfo, &information, sizeof information);
    });
    return information.ReparseTag;
}

// Only a reparse point is asked for its tag: a plain file costs no call.
bool IsNameSurrogate(const Utils::FileHdd& file, DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (ReparseTagOf(file) & kNameSurrogateTagBit) != 0;
}

FileIdentity IdentityOf(const Utils::FileHdd& file) {
    const BY_HANDLE_FILE_INFORMATION information = InformationOf(file.Handle, file.Path);
    FileIdentity identity;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = Joined(information.nFileIndexHigh, information.nFileIndexLow);
    identity.links = information.nNumberOfLinks;
    identity.nameSurrogate = IsNameSurrogate(file, information.dwFileAttributes);
    identity.size = Joined(information.nFileSizeHigh, information.nFileSizeLow);
    identity.lastWriteTime = Joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
    identity.changeTime = ChangeTimeOf(file);
    return identity;
}

bool IsNoFileThere(DWORD error) {
    // Access is denied to a folder opened as a file; 0 is a failure the system gave no reason for.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
           error == ERROR_SUCCESS;
}

// Whether a path leads to the very file of identity now: it is opened afresh, for no access at
// all and sharing everything, so that it disturbs no other opener, and its volume and index are
// compared. A path the program cannot use, or where no file is, leads to no file of its own.
bool LeadsTo(const std::string& path, const FileIdentity& identity) {
    if (!Utils::IsValidPath(path)) return false;
    const CallOutcome opened = CallReadingLastError(
        [&] {
            return Sys::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        },
        [](HANDLE handle) { return handle == INVALID_HANDLE_VALUE || handle == nullptr; });
    if (opened.failed) {
        if (IsNoFileThere(opened.error)) return false;
        throw CallFailureText("LeadsTo", "Не открыт файл по его пути:", path, opened.error);
    }
    Utils::FileHdd found;  // closes the handle however this ends
    found.Init(path, opened.result, true);
    const BY_HANDLE_FILE_INFORMATION information = InformationOf(found.Handle, path);
    found.Close(found.Handle);
    return information.dwVolumeSerialNumber == identity.volume &&
           Joined(information.nFileIndexHigh, information.nFileIndexLow) == identity.index;
}

// A symbols.sel that is a symbolic link (or another reparse point) leads the write to its target,
// which may be any file of the user's. A target that is itself a symbols.sel, another terminal's,
// is a file the program is meant to sort; a link to a folder on the way is followed as before.
// The target's final path must also lead back to it: Wine gives the names of some files as
// other names (symbols.sel for a Unix symbols.sel. or b\symbols.sel), which lead elsewhere.
std::string LinkText(const Utils::FileHdd& file, const std::string& finalPath) {
    return "\nФайл \"symbols.sel\" является ссылкой на другой файл:\n" + file.Path + "\nСсылка ведёт к файлу:\n" +
           ShownFinalPath(finalPath) + "\nФайл не отсортирован.";
}

[[noreturn]] void ThrowChangedFile(const std::string& path) {
    throw "\nФайл \"symbols.sel\" изменён другой программой во время сортировки:\n" + path + "\nФайл не отсортирован.";
}

// The records as the file holds them now, read again from behind the header one digest block
// per read.
std::uint64_t DigestOfRecordsInFile(Utils::FileHdd& file, std::uint64_t recordBytes) {
    file.SetPointer(static_cast<LONG>(kSymbolFileHeaderSize), FILE_BEGIN);
    return RecordsDigestOfReads(recordBytes, [&](void* into, std::uint32_t count) { file.Read(into, count); });
}

}  // namespace

std::string FinalPathByHandle(HANDLE handle, const std::string& path, const char* function) {
    return FinalPath<char>(handle, path, Sys::GetFinalPathNameByHandleA, function);
}

// Without the long-path prefix, and a network path with the two backslashes it begins with.
std::string ShownFinalPath(const std::string& finalPath) {
    if (finalPath.starts_with(kNetworkPathPrefix)) return "\\\\" + finalPath.substr(kNetworkPathPrefix.size());
    if (finalPath.starts_with(kLongPathPrefix)) return finalPath.substr(kLongPathPrefix.size());
    return finalPath;
}

FileIdentity IdentifyOpenedFile(const Utils::FileHdd& file) {
    const std::string finalPath = FinalPathOf(file);
    if (!EndsInSymbolFileName(ExactFinalPathOf(file))) throw LinkText(file, finalPath);
    FileIdentity opened = IdentityOf(file);
    // A mount point leads to another file just as a link does, though its final path is its own
    // name; a file opened through a link shows its target's attributes, not the link's. Wine 8.0:
    // a Unix bind mount is not seen, the exe is shown the mounted file as a plain one.
    if (opened.nameSurrogate) throw LinkText(file, finalPath);
    // The path the file was opened by has just led to it; any other must be looked up.
    const std::string shownFinalPath = ShownFinalPath(finalPath);
    if (shownFinalPath != file.Path && !LeadsTo(shownFinalPath, opened)) throw LinkText(file, finalPath);
    // Another name may be any file of the user's, and no name of the file is more its own.
    if (opened.links > 1)
        throw "\nУ файла \"symbols.sel\" есть и другие имена (жёсткие ссылки):\n" + file.Path +
            "\nФайл не отсортирован.";
    if (opened.size > kLargestSize)
        throw "\nФайл \"symbols.sel\" слишком велик (4 ГБ или больше):\n" + file.Path + "\nФайл не отсортирован.";
    opened.finalPath = shownFinalPath;
    return opened;
}

FileIdentity WithRecordsRead(const FileIdentity& opened, const SymbolList& records) {
    FileIdentity read = opened;
    read.recordBytes = records.size() * kSymbolRecordSize;
    read.recordsDigest = RecordsDigest(records);
    return read;
}

// Programs that ignore share modes (any Linux program) can still truncate or rewrite the file
// while the run sorts what it read; writing then would put the old records over the new ones. A
// change within one tick of a coarse clock, or with its last-write time put back, leaves the
// times as they were, so the records themselves are read again; a file renamed over or deleted
// is no longer the one the path leads to.
void RefuseChangedFile(Utils::FileHdd& file, const FileIdentity& read) {
    FileIdentity now = IdentityOf(file);
    now.recordBytes = read.recordBytes;
    now.recordsDigest = read.recordsDigest;
    now.finalPath = read.finalPath;
    if (now == read && LeadsTo(file.Path, read)) RefuseOtherRecords(file, read.recordBytes, read.recordsDigest);
    else ThrowChangedFile(file.Path);
}

void RefuseOtherRecords(Utils::FileHdd& file, std::uint64_t recordBytes, std::uint64_t digest) {
    if (DigestOfRecordsInFile(file, recordBytes) != digest) ThrowChangedFile(file.Path);
}
