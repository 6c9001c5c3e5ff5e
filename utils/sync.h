// A critical section of the system and the guard that keeps one entered.
#pragma once

#include "platform/win32.h"

namespace Utils::Sync {

class CriticalSection {
public:
    // Throws the Init text as a string object when the system cannot set the section up.
    CriticalSection();
    virtual ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();

private:
    void Init();

    CRITICAL_SECTION section_{};
};

// Holds the section entered from construction to destruction.
template <class Section>
class [[nodiscard]] Lock {
public:
    // A lock that is made and dropped in one statement guards nothing.
    [[nodiscard]] explicit Lock(Section& section) : section_(&section) { section_->Enter(); }
    virtual ~Lock() {
        if (section_) {
            section_->Leave();
            section_ = nullptr;
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Section* section_;
};

// The section in slot, created there first when slot is null. A failed Init leaves slot null,
// so that the next call tries again.
CriticalSection& CreateOnce(CriticalSection*& slot);

}  // namespace Utils::Sync
