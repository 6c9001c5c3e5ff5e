// The console stream (standard output) of the program.
#pragma once

#include <string_view>

namespace Utils::Console {

// Writes line and a line break in one write, then flushes. The stream's state is never tested.
void WriteLine(std::string_view line);

}  // namespace Utils::Console
