// Counts the critical-section entries and exits made through Sys while a LockProbe lives, so a
// test can see whether code runs inside or outside a lock.
#pragma once

#include "platform/sys.h"

namespace Testing {

class LockProbe {
public:
    LockProbe();
    ~LockProbe();
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    static int Enters();
    static int Leaves();
    // Sections entered and not yet left.
    static int Depth();
    // The most sections held at once; above 1 when a path entered one inside another.
    static int MaxDepth();

private:
    Sys::Calls saved_;
};

}  // namespace Testing
