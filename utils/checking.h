// Argument checks of the library.
#pragma once

#include <cstdint>
#include <string>

namespace Utils::Checking {

// Returns count. A count of 0 is a failure: its text, which names the calling method
// (methodName, without "()"), is written to standard output and thrown as a string.
std::uint32_t GetCountDirect(const std::string& methodName, std::uint32_t count);

}  // namespace Utils::Checking
