// What the platform itself says about an error, for building the texts the program must show
// without hard-coding messages that differ between Windows, Wine and our Linux layer.
#pragma once

#include <string>

#include "platform/sys.h"

namespace Testing {

// The system's message for code, as a 260-byte FormatMessageA buffer holds it.
std::string SystemMessage(DWORD code);
// The error code with which a folder search on pattern fails (0 when it does not fail).
DWORD SearchError(const std::string& pattern);
// The error code with which opening the file at path for reading fails (0 when it does not fail).
DWORD OpenError(const std::string& path);

}  // namespace Testing
