/*
 * Checks how critical sections are created once, how a failed creation is reported and how a lock
 * holds a section for its scope. An armed fault makes the system's initialisation call fail
 * without a real shortage, and a probe counts entering and leaving. The fault is shared state, so
 * the tests that arm it also disarm it.
 */
#include "utils/sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fault.h"
#include "support/lock_probe.h"
#include "support/thrown.h"
#include "utils/error_text.h"
#include "utils/global_lock.h"

namespace {

using Utils::Sync::CriticalSection;

TEST(CriticalSection, FailedInitThrowsItsTextAndTheNextCreationSucceeds) {
    CriticalSection* slot = nullptr;
    Fault::Arm({.call = Fault::Call::InitializeCriticalSectionAndSpinCount, .nth = 1, .error = 8});

    const Testing::Thrown thrown = Testing::CatchThrown([&] { Utils::Sync::CreateOnce(slot); });
    Fault::Disarm();

    EXPECT_EQ(thrown.text,
              "Ошибка в методе \"Utils::Sync::CriticalSection::Init()\"." + Utils::SystemErrorText(8));
    EXPECT_EQ(slot, nullptr);

    CriticalSection& created = Utils::Sync::CreateOnce(slot);
    // The owner deletes the section when the test ends; the slot keeps its pointer, so the second
    // creation call below returns the same object.
    const std::unique_ptr<CriticalSection> owner(slot);
    EXPECT_EQ(&created, slot);
    EXPECT_EQ(&Utils::Sync::CreateOnce(slot), slot);
}

TEST(GlobalLock, ExistsBeforeMain) {
    // Any creation now would fail, so a lock that is returned was made before the tests ran.
    Fault::Arm({.call = Fault::Call::InitializeCriticalSectionAndSpinCount, .nth = 1, .error = 8});

    CriticalSection& lock = Utils::GetGlobalLock();

    EXPECT_EQ(Fault::Calls(Fault::Call::InitializeCriticalSectionAndSpinCount), 0u);
    Fault::Disarm();
    EXPECT_EQ(&Utils::GetGlobalLock(), &lock);
}

TEST(Lock, HoldsTheSectionEnteredForItsLifetime) {
    CriticalSection section;
    const Testing::LockProbe probe;
    {
        const Utils::Sync::Lock<CriticalSection> lock(section);
        EXPECT_EQ(probe.Depth(), 1);
    }
    EXPECT_EQ(probe.Enters(), 1);
    EXPECT_EQ(probe.Leaves(), 1);
}

}  // namespace
