// Writes of a handle opened with FILE_FLAG_WRITE_THROUGH (its descriptor opened with O_DSYNC, so
// that each write is on the disk when it returns). A program asks for that when the bytes are
// for the disk rather than for reading back soon, so they have no use in the page cache, and
// filling fresh cache pages can cost more than the write itself: on the benchmark's virtual
// machine a new file of 128 MB took 0.25 to 0.5 s to write through the cache and 0.06 to 0.08 s
// past it. So whole blocks at a block boundary go to the disk directly.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace Linux {

// Writes count bytes, or the whole blocks of them, at the descriptor's position, as write does:
// the bytes written, or -1 with errno set. A file system that takes no direct writes (tmpfs
// before Linux 6.6, some FUSE file systems) or memory off a block boundary is written through the
// page cache instead.
ssize_t WriteThroughPiece(int descriptor, const unsigned char* bytes, std::size_t count);

}  // namespace Linux
