// Standard descriptors pointed elsewhere for a test: another file behind a descriptor, and a
// file to stand in for one and be read back.
#pragma once

#include <string>

#include "support/temp_tree.h"

namespace Testing {

// Puts another file behind a standard descriptor for the life of the object.
class DescriptorSwap {
public:
    DescriptorSwap(int descriptor, int replacement);
    ~DescriptorSwap();
    DescriptorSwap(const DescriptorSwap&) = delete;
    DescriptorSwap& operator=(const DescriptorSwap&) = delete;

private:
    int descriptor_;
    int saved_;
};

// A file to stand in for a redirected descriptor, read back afterwards.
class CaptureFile {
public:
    CaptureFile();
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    int Descriptor() const { return descriptor_; }
    std::string Content() const { return tree_.ReadFile("capture"); }

private:
    Testing::TempTree tree_;
    int descriptor_;
};

}  // namespace Testing
