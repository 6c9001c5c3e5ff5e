// Linux file times and sizes as Windows gives them.
#pragma once

#include <cstdint>
#include <ctime>

#include "win32_api.h"

namespace Linux {

// The FILETIME of a Unix time: 100 ns steps since 1601-01-01.
FILETIME FileTimeOf(const timespec& time);

// The two 32-bit halves in which Windows gives a 64-bit size, position or time.
inline DWORD LowPart(std::uint64_t value) { return static_cast<DWORD>(value & 0xFFFFFFFFu); }
inline DWORD HighPart(std::uint64_t value) { return static_cast<DWORD>(value >> 32); }

}  // namespace Linux
