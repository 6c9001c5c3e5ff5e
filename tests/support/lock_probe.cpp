/*
 * Replaces two entries of the Sys table with counting wrappers that forward to the real calls. The
 * counters are shared by all probes, and each new probe resets them.
 */
#include "lock_probe.h"

namespace Testing {
namespace {

int enters = 0;
int leaves = 0;
int maxDepth = 0;

void WINAPI CountEnter(LPCRITICAL_SECTION section) {
    Sys::RealCalls().EnterCriticalSection(section);
    ++enters;
    if (enters - leaves > maxDepth) maxDepth = enters - leaves;
}

void WINAPI CountLeave(LPCRITICAL_SECTION section) {
    // Counted before the real leave, as entries are counted after the real enter, so both counters
    // change while the section is held.
    ++leaves;
    Sys::RealCalls().LeaveCriticalSection(section);
}

}  // namespace

LockProbe::LockProbe() : saved_(Sys::Table()) {
    enters = 0;
    leaves = 0;
    maxDepth = 0;
    Sys::Table().EnterCriticalSection = CountEnter;
    Sys::Table().LeaveCriticalSection = CountLeave;
}

LockProbe::~LockProbe() { Sys::Table() = saved_; }

int LockProbe::Enters() { return enters; }

int LockProbe::Leaves() { return leaves; }

int LockProbe::Depth() { return enters - leaves; }

int LockProbe::MaxDepth() { return maxDepth; }

}  // namespace Testing
