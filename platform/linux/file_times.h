// Linux file times as Windows gives them.
#pragma once

#include <ctime>

#include "win32_api.h"

namespace Linux {

// The FILETIME of a Unix time: 100 ns steps since 1601-01-01.
FILETIME FileTimeOf(const timespec& time);

}  // namespace Linux
