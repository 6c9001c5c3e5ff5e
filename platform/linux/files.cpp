// Files by handle, with Windows share modes between them (share_modes.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "errors.h"
#include "file_handles.h"
#include "file_times.h"
#include "path_errors.h"
#include "path_map.h"
#include "processes.h"
#include "share_modes.h"
#include "win32_api.h"
#include "write_through.h"

namespace {

using Linux::OpenFile;

int AccessFlags(DWORD desiredAccess) {
    const bool read = (desiredAccess & GENERIC_READ) != 0;
    const bool write = (desiredAccess & GENERIC_WRITE) != 0;
    return write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
}

// The descriptor is opened for reading and writing whenever the file allows both, whatever the
// handle may do with it (the handle table holds that), because only such a descriptor can take
// every lock by which share modes are kept. A file that allows less is opened for what was asked.
int OpenDescriptor(const std::string& path, DWORD desiredAccess, int flags) {
    constexpr mode_t newFileMode = 0666;
    const int opened = ::open(path.c_str(), O_RDWR | O_CLOEXEC | flags, newFileMode);
    const bool allowsLess = opened < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY);
    if (!allowsLess || AccessFlags(desiredAccess) == O_RDWR) return opened;
    return ::open(path.c_str(), AccessFlags(desiredAccess) | O_CLOEXEC | flags, newFileMode);
}

struct Opened {
    int descriptor = -1;
    bool existed = false;
};

// A write-through handle's writes are each on the disk when they return.
int SyncFlags(DWORD flagsAndAttributes) { return (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) != 0 ? O_DSYNC : 0; }

// A caller that asks for a link itself opens no file it leads to.
int LinkFlags(DWORD flagsAndAttributes) {
    return (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? O_NOFOLLOW : 0;
}

bool OpensFolders(DWORD flagsAndAttributes) { return (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0; }

// Every open of a file that may already be there is non-blocking: a FIFO or a device at the name
// would otherwise hold the program up for ever (a FIFO until a writer comes). The flag is taken off
// again once the file is known to be a regular one.
constexpr int kOpenWithoutWaiting = O_NONBLOCK | O_NOCTTY;

// Opens as the disposition asks, without truncating yet: an opener that cannot have the file
// because another one holds it (sharing violation) must leave its content alone.
Opened OpenByDisposition(const std::string& path, DWORD desiredAccess, DWORD disposition, int flags) {
    switch (disposition) {
    case CREATE_NEW:
        return {OpenDescriptor(path, desiredAccess, O_CREAT | O_EXCL | flags), false};
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        return {OpenDescriptor(path, desiredAccess, flags | kOpenWithoutWaiting), true};
    default: {  // CREATE_ALWAYS, OPEN_ALWAYS: whether the file was there decides the last error.
        const int created = OpenDescriptor(path, desiredAccess, O_CREAT | O_EXCL | flags);
        if (created >= 0 || errno != EEXIST) return {created, false};
        return {OpenDescriptor(path, desiredAccess, flags | kOpenWithoutWaiting), true};
    }
    }
}

// A folder, or a link itself, is opened only for what can be asked of it: its status, its path,
// a flush of the folder. Such an open never reads or waits for anything.
int OpenWithoutFile(const std::string& path, int linkFlags, int folderFlags) {
    return ::open(path.c_str(), O_CLOEXEC | linkFlags | folderFlags);
}

// What the name turned out to be when the open asked for data (an open for reading or writing).
enum class Kind { File, Folder, Other };

Kind KindOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return Kind::Other;
    if (S_ISREG(status.st_mode)) return Kind::File;
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
}

bool WaitsAgain(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool IsKnownDisposition(DWORD disposition) { return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING; }

bool MustTruncate(DWORD disposition, bool existed) {
    return disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && existed);
}

// The descriptor may be open for writing when the handle is not; the handle's access decides, and
// without write access the truncation fails as on a descriptor opened for reading only.
bool Truncate(int descriptor, DWORD desiredAccess) {
    if ((desiredAccess & GENERIC_WRITE) == 0) {
        errno = EINVAL;
        return false;
    }
    return ::ftruncate(descriptor, 0) == 0;
}

HANDLE FailOpen(int descriptor, DWORD code) {
    Linux::ReleaseSharing(descriptor);
    ::close(descriptor);
    ::SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// A failed call on an open file: errno becomes the last error.
HANDLE FailOpenWithErrno(int descriptor) {
    const DWORD code = Linux::ErrorFromErrno(errno);
    return FailOpen(descriptor, code);
}

// The file behind a handle if it was opened for this access; otherwise the last error says why.
std::optional<OpenFile> FileAllowing(HANDLE handle, bool OpenFile::*access) {
    std::optional<OpenFile> file = Linux::FileOrInvalidHandle(handle);
    if (file && !((*file).*access)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return file;
}

// Windows returns the low part on success even when it equals the failure marker; the last
// error 0 is what then tells the caller that nothing failed.
DWORD ReportLowPart(std::uint64_t value) {
    if (Linux::LowPart(value) == 0xFFFFFFFFu) ::SetLastError(ERROR_SUCCESS);
    return Linux::LowPart(value);
}

std::optional<std::int64_t> BasePosition(int descriptor, DWORD moveMethod) {
    if (moveMethod == FILE_BEGIN) return 0;
    if (moveMethod == FILE_CURRENT) {
        const off_t current = ::lseek(descriptor, 0, SEEK_CUR);
        if (current < 0) return std::nullopt;
        return current;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return status.st_size;
}

std::int64_t Distance(LONG distance, const PLONG distanceHigh) {
    if (!distanceHigh) return distance;
    const std::uint64_t high = static_cast<std::uint32_t>(*distanceHigh);
    return static_cast<std::int64_t>((high << 32) | static_cast<std::uint32_t>(distance));
}

ssize_t WritePiece(int descriptor, const unsigned char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

enum class AtZero { Ends, Fails };

// Moves bytes until all are moved or a call fails. A piece of 0 bytes is the end of the file
// for a read (success with fewer bytes, as on Windows) and a full disk for a write.
template <class Transfer>
BOOL TransferAll(Transfer transfer, DWORD count, LPDWORD moved, AtZero atZero) {
    DWORD total = 0;
    bool failed = false;
    while (total < count && !failed) {
        const ssize_t piece = transfer(total, count - total);
        if (piece < 0 && errno == EINTR) continue;
        if (piece == 0 && atZero == AtZero::Ends) break;
        if (piece == 0) errno = ENOSPC;
        failed = piece <= 0;
        if (!failed) total += static_cast<DWORD>(piece);
    }
    if (moved) *moved = total;
    if (failed) Linux::SetLastErrorFromErrno();
    return failed ? FALSE : TRUE;
}

}  // namespace

namespace {

HANDLE AddFolderOrLink(int descriptor, DWORD desiredAccess) {
    ::SetLastError(ERROR_SUCCESS);
    return Linux::AddFile({descriptor, (desiredAccess & GENERIC_READ) != 0, (desiredAccess & GENERIC_WRITE) != 0, false});
}

// An open that asks for no access looks the name up: it may stand for any kind of file, a FIFO or a
// device too (Wine 8.0: the same), which is neither opened nor waited for.
HANDLE LookUp(const std::string& path, DWORD flagsAndAttributes) {
    const int descriptor = OpenWithoutFile(path, LinkFlags(flagsAndAttributes), O_PATH);
    if (descriptor < 0) {
        Linux::SetLastErrorFromErrno(path);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens no folder as a file.
    if (KindOf(descriptor) == Kind::Folder && !OpensFolders(flagsAndAttributes))
        return FailOpen(descriptor, ERROR_ACCESS_DENIED);
    return AddFolderOrLink(descriptor, 0);
}

// The folder itself, when the caller asks for folders (to flush it), or the link itself, when it asks
// for links; none otherwise, errno telling why the open failed.
std::optional<HANDLE> FolderOrLink(const std::string& path, DWORD desiredAccess, DWORD flagsAndAttributes) {
    const int failure = errno;
    int descriptor = -1;
    if (failure == EISDIR && OpensFolders(flagsAndAttributes))
        descriptor = OpenWithoutFile(path, LinkFlags(flagsAndAttributes), O_RDONLY | O_DIRECTORY);
    else if (failure == ELOOP && LinkFlags(flagsAndAttributes) != 0)
        descriptor = OpenWithoutFile(path, O_NOFOLLOW, O_PATH);
    if (descriptor < 0) {
        errno = failure;
        return std::nullopt;
    }
    return AddFolderOrLink(descriptor, desiredAccess);
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE) {
    if (!IsKnownDisposition(creationDisposition)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<std::string> fileSystemPath = Linux::FileSystemPath(path ? path : "");
    if (!fileSystemPath) return INVALID_HANDLE_VALUE;
    if (desiredAccess == 0 && creationDisposition == OPEN_EXISTING) return LookUp(*fileSystemPath, flagsAndAttributes);
    const int syncFlags = SyncFlags(flagsAndAttributes);
    const Opened opened = OpenByDisposition(*fileSystemPath, desiredAccess, creationDisposition,
                                            syncFlags | LinkFlags(flagsAndAttributes));
    if (opened.descriptor < 0) {
        if (const std::optional<HANDLE> other = FolderOrLink(*fileSystemPath, desiredAccess, flagsAndAttributes))
            return *other;
        Linux::SetLastErrorFromErrno(*fileSystemPath);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens no folder as a file; and a FIFO, a device or a socket is no file to read or
    // write records in.
    const Kind kind = KindOf(opened.descriptor);
    if (kind == Kind::Folder && OpensFolders(flagsAndAttributes)) return AddFolderOrLink(opened.descriptor, desiredAccess);
    if (kind != Kind::File) return FailOpen(opened.descriptor, ERROR_ACCESS_DENIED);
    if (!WaitsAgain(opened.descriptor)) return FailOpenWithErrno(opened.descriptor);
    const Linux::Sharing sharing = Linux::TakeSharing(opened.descriptor, desiredAccess, shareMode);
    if (sharing == Linux::Sharing::Refused) return FailOpen(opened.descriptor, ERROR_SHARING_VIOLATION);
    if (sharing == Linux::Sharing::Failed) return FailOpenWithErrno(opened.descriptor);
    if (MustTruncate(creationDisposition, opened.existed) && !Truncate(opened.descriptor, desiredAccess))
        return FailOpenWithErrno(opened.descriptor);
    const bool reopened = opened.existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    ::SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Linux::AddFile({opened.descriptor, (desiredAccess & GENERIC_READ) != 0, (desiredAccess & GENERIC_WRITE) != 0,
                           syncFlags != 0});
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    struct stat status {};
    if (!Linux::StatusOfFile(handle, status)) return INVALID_FILE_SIZE;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (sizeHigh) *sizeHigh = Linux::HighPart(size);
    return ReportLowPart(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    const std::optional<OpenFile> file = Linux::FileOrInvalidHandle(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    if (moveMethod > FILE_END) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const std::optional<std::int64_t> base = BasePosition(file->descriptor, moveMethod);
    if (!base) {
        Linux::SetLastErrorFromErrno();
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t target = *base + Distance(distance, distanceHigh);
    if (target < 0) {
        ::SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->descriptor, target, SEEK_SET) < 0) {
        Linux::SetLastErrorFromErrno();
        return INVALID_SET_FILE_POINTER;
    }
    const auto position = static_cast<std::uint64_t>(target);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(Linux::HighPart(position));
    return ReportLowPart(position);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
    const std::optional<OpenFile> file = FileAllowing(handle, &OpenFile::canRead);
    if (!file) return FALSE;
    auto* bytes = static_cast<unsigned char*>(buffer);
    return TransferAll([&](DWORD done, DWORD left) { return ::read(file->descriptor, bytes + done, left); }, toRead,
                       read, AtZero::Ends);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
    const std::optional<OpenFile> file = FileAllowing(handle, &OpenFile::canWrite);
    if (!file) return FALSE;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const auto writePiece = file->writeThrough ? Linux::WriteThroughPiece : WritePiece;
    return TransferAll([&](DWORD done, DWORD left) { return writePiece(file->descriptor, bytes + done, left); },
                       toWrite, written, AtZero::Fails);
}

BOOL CloseHandle(HANDLE handle) {
    if (Linux::CloseProcessObject(handle)) return TRUE;
    const std::optional<OpenFile> file = Linux::RemoveFile(handle);
    if (!file) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Linux::ReleaseSharing(file->descriptor);
    // The descriptor is released even when close reports an error; EINTR is no failure then.
    if (::close(file->descriptor) != 0 && errno != EINTR) {
        Linux::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}
