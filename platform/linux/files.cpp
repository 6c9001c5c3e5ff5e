// Files by handle. Share modes are modelled with flock, which conflicts between any two open
// file descriptions, so even two opens in one process see each other as Windows opens do.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "errors.h"
#include "file_handles.h"
#include "path_map.h"
#include "win32_api.h"

namespace {

using Linux::OpenFile;

int OpenFlags(DWORD desiredAccess) {
    const bool read = (desiredAccess & GENERIC_READ) != 0;
    const bool write = (desiredAccess & GENERIC_WRITE) != 0;
    const int access = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    return access | O_CLOEXEC;
}

struct Opened {
    int descriptor = -1;
    bool existed = false;
};

// Opens as the disposition asks, without truncating yet: an opener that cannot have the file
// because another one holds it (sharing violation) must leave its content alone.
Opened OpenByDisposition(const std::string& path, int flags, DWORD disposition) {
    constexpr mode_t newFileMode = 0666;
    switch (disposition) {
    case CREATE_NEW:
        return {::open(path.c_str(), flags | O_CREAT | O_EXCL, newFileMode), false};
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        return {::open(path.c_str(), flags), true};
    default: {  // CREATE_ALWAYS, OPEN_ALWAYS: whether the file was there decides the last error.
        const int created = ::open(path.c_str(), flags | O_CREAT | O_EXCL, newFileMode);
        if (created >= 0 || errno != EEXIST) return {created, false};
        return {::open(path.c_str(), flags), true};
    }
    }
}

bool IsKnownDisposition(DWORD disposition) { return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING; }

bool MustTruncate(DWORD disposition, bool existed) {
    return disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && existed);
}

// Share mode 0 allows no other opener; any sharing lets the shared openers in together.
bool TakeShareLock(int descriptor, DWORD shareMode) {
    return ::flock(descriptor, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

bool IsFolder(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

HANDLE FailOpen(int descriptor, DWORD code) {
    ::close(descriptor);
    ::SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// A failed call on an open file: errno becomes the last error.
HANDLE FailOpenWithErrno(int descriptor) {
    const DWORD code = Linux::ErrorFromErrno(errno);
    return FailOpen(descriptor, code);
}

std::optional<OpenFile> FileOrInvalidHandle(HANDLE handle) {
    std::optional<OpenFile> file = Linux::FindFile(handle);
    if (!file) ::SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// The file behind a handle if it was opened for this access; otherwise the last error says why.
std::optional<OpenFile> FileAllowing(HANDLE handle, bool OpenFile::*access) {
    std::optional<OpenFile> file = FileOrInvalidHandle(handle);
    if (file && !((*file).*access)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return file;
}

DWORD LowPart(std::uint64_t value) { return static_cast<DWORD>(value & 0xFFFFFFFFu); }

DWORD HighPart(std::uint64_t value) { return static_cast<DWORD>(value >> 32); }

// Windows returns the low part on success even when it equals the failure marker; the last
// error 0 is what then tells the caller that nothing failed.
DWORD ReportLowPart(std::uint64_t value) {
    if (LowPart(value) == 0xFFFFFFFFu) ::SetLastError(ERROR_SUCCESS);
    return LowPart(value);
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

HANDLE CreateFileA(LPCSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
    if (!IsKnownDisposition(creationDisposition)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<std::string> fileSystemPath = Linux::FileSystemPath(path ? path : "");
    if (!fileSystemPath) return INVALID_HANDLE_VALUE;
    const Opened opened = OpenByDisposition(*fileSystemPath, OpenFlags(desiredAccess), creationDisposition);
    if (opened.descriptor < 0) {
        Linux::SetLastErrorFromErrno(*fileSystemPath);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens no folder as a file.
    if (IsFolder(opened.descriptor)) return FailOpen(opened.descriptor, ERROR_ACCESS_DENIED);
    if (!TakeShareLock(opened.descriptor, shareMode)) return FailOpen(opened.descriptor, ERROR_SHARING_VIOLATION);
    if (MustTruncate(creationDisposition, opened.existed) && ::ftruncate(opened.descriptor, 0) != 0)
        return FailOpenWithErrno(opened.descriptor);
    const bool reopened = opened.existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    ::SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Linux::AddFile({opened.descriptor, (desiredAccess & GENERIC_READ) != 0, (desiredAccess & GENERIC_WRITE) != 0});
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    const std::optional<OpenFile> file = FileOrInvalidHandle(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat status {};
    if (::fstat(file->descriptor, &status) != 0) {
        Linux::SetLastErrorFromErrno();
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (sizeHigh) *sizeHigh = HighPart(size);
    return ReportLowPart(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    const std::optional<OpenFile> file = FileOrInvalidHandle(handle);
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
    if (distanceHigh) *distanceHigh = static_cast<LONG>(HighPart(position));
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
    return TransferAll([&](DWORD done, DWORD left) { return ::write(file->descriptor, bytes + done, left); },
                       toWrite, written, AtZero::Fails);
}

BOOL CloseHandle(HANDLE handle) {
    const std::optional<OpenFile> file = Linux::RemoveFile(handle);
    if (!file) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The descriptor is released even when close reports an error; EINTR is no failure then.
    if (::close(file->descriptor) != 0 && errno != EINTR) {
        Linux::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}
