// System error texts: the block that ends every failure text caused by a failed system call.
#pragma once

#include <cstdint>
#include <string>

namespace Utils {

// "\nLast Error <code>.\n<system message>\n"; the message part is empty when the system has none.
std::string SystemErrorText(std::uint32_t code);
// SystemErrorText of the calling thread's last-error value; call it right after the failed call.
std::string LastErrorText();

}  // namespace Utils
