/*
 * Swaps descriptors with dup2 and supplies a file to capture their output.
 */
#include "redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace Testing {

DescriptorSwap::DescriptorSwap(int descriptor, int replacement) : descriptor_(descriptor), saved_(::dup(descriptor)) {
    std::fflush(nullptr);
    ::dup2(replacement, descriptor);
}

DescriptorSwap::~DescriptorSwap() {
    // Flushing before switching back sends text still buffered by stdio to the replacement, not to
    // the restored descriptor.
    std::fflush(nullptr);
    ::dup2(saved_, descriptor_);
    ::close(saved_);
}

CaptureFile::CaptureFile() : descriptor_(::open(tree_.Native("capture").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}

CaptureFile::~CaptureFile() { ::close(descriptor_); }

}  // namespace Testing
