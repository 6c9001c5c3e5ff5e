/*
 * Counts how often a smart pointer enters the global lock while it is destroyed, both empty and as
 * the last owner of an object. The probe starts after construction, so that only reset() is
 * measured, and the object's destructor notes the lock depth it runs at.
 */
#include "utils/pointer.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/lock_probe.h"

namespace {

struct Shared : public virtual Utils::Base {
    ~Shared() override {
        destroyed = true;
        lockDepthAtDestruction = Testing::LockProbe::Depth();
    }
    static inline bool destroyed = false;
    // No real depth is -1, so that value means no destructor has run yet.
    static inline int lockDepthAtDestruction = -1;
};

TEST(Pointer, EmptyPointerEntersTheGlobalLockOnceWhenDestroyed) {
    std::optional<Utils::Pointer<Shared>> pointer(std::in_place);
    const Testing::LockProbe probe;

    pointer.reset();

    EXPECT_EQ(probe.Enters(), 1);
    EXPECT_EQ(probe.Leaves(), 1);
}

TEST(Pointer, LastPointerDestroysItsObjectOutsideTheGlobalLock) {
    Shared::destroyed = false;
    auto* object = new Shared;
    std::optional<Utils::Pointer<Shared>> pointer(std::in_place, object);
    EXPECT_EQ(object->RefCount, 1);
    const Testing::LockProbe probe;

    pointer.reset();

    EXPECT_TRUE(Shared::destroyed);
    EXPECT_EQ(Shared::lockDepthAtDestruction, 0);
    // One entry to detach the object, one in Release, never nested.
    EXPECT_EQ(probe.Enters(), 2);
    EXPECT_EQ(probe.Leaves(), 2);
    EXPECT_EQ(probe.MaxDepth(), 1);
}

}  // namespace
