// Text for the terminal. The program writes code page 1251 bytes; a Linux terminal reads UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// UTF-8 for code page 1251 bytes; the one byte that code page leaves undefined (0x98) becomes '?'.
std::string Cp1251ToUtf8(std::string_view bytes);
// Writes every byte to the descriptor, retrying interrupted and partial writes.
bool WriteAll(int descriptor, std::string_view bytes);
// The bytes as a terminal on that descriptor must get them: transcoded for a terminal, raw for a
// file or pipe, exactly as a Windows program's redirected output is.
std::string ForDescriptor(int descriptor, std::string_view bytes);

}  // namespace Linux
