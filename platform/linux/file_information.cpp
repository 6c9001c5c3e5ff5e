// What is known of an open file, by its handle: its status, and the path it really has. The
// descriptor knows the file itself, not the name it was opened by, so a file opened through a
// symbolic link tells its target's path. Wine 8.0: the same.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "errors.h"
#include "file_handles.h"
#include "file_times.h"
#include "path_map.h"
#include "transcode.h"
#include "win32_api.h"

namespace Linux {

std::optional<std::string> PathOfDescriptor(int descriptor) {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
        if (length < 0) return std::nullopt;
        // A path that filled the buffer may have been cut.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace Linux

namespace {

// Wine 8.0: the path of an open file is collapsed as a whole path is (path_map.h), so a file in
// a folder "Demo." is ...\Demo\symbols.sel, and one named "symbols.sel." is symbols.sel.
Linux::NamesOnDrive FinalNamesOf(const std::string& fileSystemPath) {
    Linux::NamesOnDrive path = Linux::NamesOnDriveOf(fileSystemPath);
    path.names = Linux::Collapsed(std::move(path.names));
    return path;
}

// The path of the descriptor as the system's long form: \\?\, the drive and the names. A name
// keeps its characters: only a backslash in it, which would split it, and bytes that are no
// UTF-8 become U+FFFD, so that such a name can equal no other.
std::u16string WidePathOf(const std::string& fileSystemPath) {
    const Linux::NamesOnDrive path = FinalNamesOf(fileSystemPath);
    std::u16string wide = u"\\\\?\\" + std::u16string(1, static_cast<char16_t>(path.letter)) + u":";
    for (const std::string& name : path.names) {
        std::u16string wideName = Linux::Utf16FromUtf8(name);
        std::replace(wideName.begin(), wideName.end(), u'\\', u'\uFFFD');
        wide += u'\\' + wideName;
    }
    return path.names.empty() ? wide + u'\\' : wide;
}

template <class Char>
DWORD CopyFinalPath(const std::basic_string<Char>& finalPath, Char* buffer, DWORD size) {
    const auto length = static_cast<DWORD>(finalPath.size());
    // Too small a buffer is told the size it needs, its terminating zero counted.
    if (length >= size) return length + 1;
    std::memcpy(buffer, finalPath.c_str(), (finalPath.size() + 1) * sizeof(Char));
    return length;
}

// The descriptor's path, for the one form of final path the program asks for: the normalized
// path with its drive letter.
std::optional<std::string> FinalPathOf(HANDLE handle, DWORD flags) {
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    const std::optional<Linux::OpenFile> file = Linux::FileOrInvalidHandle(handle);
    if (!file) return std::nullopt;
    std::optional<std::string> path = Linux::PathOfDescriptor(file->descriptor);
    if (!path) Linux::SetLastErrorFromErrno();
    return path;
}

// A file bind-mounted onto a name (mount --bind) is another file, from anywhere, shown at that
// name: the root of a mount of its own, which is what a mount point is on Windows, a reparse
// point. The kernel tells it of the descriptor's own path, so a file opened through a symbolic
// link is judged as its target, as Windows does. A kernel before 5.8, or a sandbox that refuses
// the call, tells nothing: the file then counts as no mount point. A link opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT) is a reparse point too, and a folder is one when it is a mount's
// root.
DWORD AttributesOf(HANDLE handle) {
    const std::optional<Linux::OpenFile> file = Linux::FindFile(handle);
    struct statx status {};
    if (!file || ::statx(file->descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &status) != 0)
        return FILE_ATTRIBUTE_NORMAL;
    if (S_ISLNK(status.stx_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
    const bool mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const DWORD reparse = mountRoot ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (S_ISDIR(status.stx_mode)) return FILE_ATTRIBUTE_DIRECTORY | reparse;
    return mountRoot ? reparse : FILE_ATTRIBUTE_NORMAL;
}

bool IsLink(HANDLE handle) {
    struct stat status {};
    return Linux::StatusOfFile(handle, status) && S_ISLNK(status.st_mode);
}

std::int64_t Steps(const timespec& time) {
    const FILETIME fileTime = Linux::FileTimeOf(time);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32) |
                                     fileTime.dwLowDateTime);
}

// The change time is the status change time, which every write and every change of the file's
// times moves to the present.
BOOL BasicInformationOf(HANDLE handle, FILE_BASIC_INFO& information) {
    struct stat status {};
    if (!Linux::StatusOfFile(handle, status)) return FALSE;
    information = {.CreationTime = {Steps(status.st_ctim)},
                   .LastAccessTime = {Steps(status.st_atim)},
                   .LastWriteTime = {Steps(status.st_mtim)},
                   .ChangeTime = {Steps(status.st_ctim)},
                   .FileAttributes = AttributesOf(handle)};
    return TRUE;
}

// The reparse points the layer shows are symbolic links opened as themselves and mount points.
DWORD ReparseTagOf(HANDLE handle, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
    return IsLink(handle) ? IO_REPARSE_TAG_SYMLINK : IO_REPARSE_TAG_MOUNT_POINT;
}

BOOL AttributeTagOf(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& information) {
    if (!Linux::FileOrInvalidHandle(handle)) return FALSE;
    const DWORD attributes = AttributesOf(handle);
    information = {.FileAttributes = attributes, .ReparseTag = ReparseTagOf(handle, attributes)};
    return TRUE;
}

// Windows counts one name for a folder, whatever the folders in it (Wine 8.0: the same); Linux
// counts a link for each of them and for the folder's own entry.
DWORD NamesOf(const struct stat& status) { return S_ISDIR(status.st_mode) ? 1 : static_cast<DWORD>(status.st_nlink); }

}  // namespace

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information) {
    struct stat status {};
    if (!Linux::StatusOfFile(handle, status)) return FALSE;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto index = static_cast<std::uint64_t>(status.st_ino);
    *information = {.dwFileAttributes = AttributesOf(handle),
                    .ftCreationTime = Linux::FileTimeOf(status.st_ctim),
                    .ftLastAccessTime = Linux::FileTimeOf(status.st_atim),
                    .ftLastWriteTime = Linux::FileTimeOf(status.st_mtim),
                    .dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev),
                    .nFileSizeHigh = Linux::HighPart(size),
                    .nFileSizeLow = Linux::LowPart(size),
                    .nNumberOfLinks = NamesOf(status),
                    .nFileIndexHigh = Linux::HighPart(index),
                    .nFileIndexLow = Linux::LowPart(index)};
    return TRUE;
}

DWORD GetFinalPathNameByHandleA(HANDLE handle, LPSTR buffer, DWORD size, DWORD flags) {
    const std::optional<std::string> path = FinalPathOf(handle, flags);
    if (!path) return 0;
    return CopyFinalPath("\\\\?\\" + Linux::ProgramPath(FinalNamesOf(*path)), buffer, size);
}

DWORD GetFinalPathNameByHandleW(HANDLE handle, LPWSTR buffer, DWORD size, DWORD flags) {
    const std::optional<std::string> path = FinalPathOf(handle, flags);
    if (!path) return 0;
    return CopyFinalPath(WidePathOf(*path), buffer, size);
}

BOOL GetFileInformationByHandleEx(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    if (kind == FileBasicInfo && size >= sizeof(FILE_BASIC_INFO))
        return BasicInformationOf(handle, *static_cast<FILE_BASIC_INFO*>(information));
    if (kind == FileAttributeTagInfo && size >= sizeof(FILE_ATTRIBUTE_TAG_INFO))
        return AttributeTagOf(handle, *static_cast<FILE_ATTRIBUTE_TAG_INFO*>(information));
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Wine 8.0: a FIFO is a pipe, a device a character device, any file or folder on a disk a disk
// file. A block device is no file the program may read as one, and counts as a device.
DWORD GetFileType(HANDLE handle) {
    struct stat status {};
    if (!Linux::StatusOfFile(handle, status)) return FILE_TYPE_UNKNOWN;
    ::SetLastError(ERROR_SUCCESS);
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FILE_TYPE_PIPE;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return FILE_TYPE_CHAR;
    return FILE_TYPE_DISK;
}
