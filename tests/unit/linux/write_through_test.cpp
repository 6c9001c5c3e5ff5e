// A write-through handle's whole blocks go past the page cache; what refuses that is written
// through the cache instead, never failed for it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/linux/write_through.h"

namespace {

constexpr std::size_t kBlock = 4096;

TEST(DirectWriteTest, WhatRefusesDirectWritesIsWrittenThroughTheCache) {
    // A character device takes no O_DIRECT (fcntl fails with EINVAL), as tmpfs before Linux 6.6 and
    // FUSE file systems without direct input and output do.
    const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::vector<unsigned char> memory(3 * kBlock);
    void* start = memory.data();
    std::size_t room = memory.size();
    const auto* aligned = static_cast<const unsigned char*>(std::align(kBlock, 2 * kBlock, start, room));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(Linux::WriteThroughPiece(descriptor, aligned, 2 * kBlock), static_cast<ssize_t>(2 * kBlock));
    EXPECT_EQ(::fcntl(descriptor, F_GETFL) & O_DIRECT, 0);
    ::close(descriptor);
}

}  // namespace
