#include "write_through.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Linux {
namespace {

// The alignment of memory, file offset and length that direct writes take on every disk (sectors
// are 512 or 4096 bytes).
constexpr std::size_t kDirectBlock = 4096;

bool OnBlockBoundary(std::uint64_t value) { return value % kDirectBlock == 0; }

bool SetDirect(int descriptor, int flags, bool direct) {
    return ::fcntl(descriptor, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// -1 with errno EINVAL when the file system refuses direct writes, before anything is written.
ssize_t WriteDirectly(int descriptor, const unsigned char* bytes, std::size_t count) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || !SetDirect(descriptor, flags, true)) {
        errno = EINVAL;
        return -1;
    }
    const ssize_t written = ::write(descriptor, bytes, count);
    const int error = errno;
    // Should this fail, the next write off a block boundary fails too, and says so.
    SetDirect(descriptor, flags, false);
    errno = error;
    return written;
}

}  // namespace

ssize_t WriteThroughPiece(int descriptor, const unsigned char* bytes, std::size_t count) {
    const std::size_t blocks = count / kDirectBlock * kDirectBlock;
    const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    if (blocks > 0 && position >= 0 && OnBlockBoundary(static_cast<std::uint64_t>(position)) &&
        OnBlockBoundary(reinterpret_cast<std::uintptr_t>(bytes))) {
        const ssize_t written = WriteDirectly(descriptor, bytes, blocks);
        if (written >= 0 || errno != EINVAL) return written;
    }
    return ::write(descriptor, bytes, count);
}

}  // namespace Linux
