// UTF-8 bytes whatever the execution character set: the sources' plain literals become code
// page 1251, so a test that needs what Linux keeps on disk or shows on a terminal spells it u8"".
#pragma once

#include <string>

namespace Testing {

std::string Utf8(const char8_t* text);

}  // namespace Testing
