// The smart pointer of the library's shareable objects, which derive virtually from Utils::Base.
#pragma once

#include <type_traits>

#include "base.h"
#include "global_lock.h"

namespace Utils {

template <class T>
class Pointer {
    static_assert(std::is_base_of_v<Base, T>, "Pointer holds only objects derived from Utils::Base");
    using GlobalLock = Sync::Lock<Sync::CriticalSection>;

public:
    Pointer() {
        const GlobalLock lock(GetGlobalLock());
        held_ = nullptr;
    }

    // Shares object: its count and the held pointer change together under the global lock.
    explicit Pointer(T* object) {
        const GlobalLock lock(GetGlobalLock());
        if (object) ++static_cast<Base*>(object)->RefCount;
        held_ = object;
    }

    // Release takes the global lock by itself and may destroy the object, so the object is only
    // detached under the lock and given back after it has been left.
    virtual ~Pointer() {
        if (T* taken = Detach()) static_cast<Base*>(taken)->Release();
    }

    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

private:
    T* Detach() {
        const GlobalLock lock(GetGlobalLock());
        T* taken = held_;
        held_ = nullptr;
        return taken;
    }

    T* held_ = nullptr;
};

}  // namespace Utils
