// Text operations of the library.
#pragma once

#include <string>

namespace Utils::StringS {

// The upper-cased copy of source, by the system's ANSI code page; every byte of it counts,
// those after a zero byte too.
std::string UpperA(const std::string& source);

}  // namespace Utils::StringS
