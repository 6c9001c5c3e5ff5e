// The reference-counted base of the library's shareable objects.
#pragma once

#include <cstdint>

namespace Utils {

class Base {
public:
    Base() = default;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    virtual ~Base() = default;

    // Comparison hooks of the smart pointer; a class compared that way overrides them. These
    // versions explain that and throw.
    virtual bool Less(const Base& other) const;
    virtual bool Equals(const Base& other) const;

    // Gives one reference back and destroys the object, after leaving the global lock, when the
    // count reaches 0. A count below 0 is thrown as a character pointer; the object then lives on.
    void Release();

    std::int32_t RefCount = 0;
};

}  // namespace Utils
