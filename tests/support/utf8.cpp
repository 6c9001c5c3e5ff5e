/*
 * Copies a u8 literal's bytes, up to its NUL, into a std::string.
 */
#include "utf8.h"

namespace Testing {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace Testing
