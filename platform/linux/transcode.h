// Text between the program's code page 1251 and Linux, which keeps file names and terminal text
// in UTF-8. One table of the code page serves both directions (transcode.cpp).
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// Code page 1251 bytes as UTF-16, and back. A character the code page lacks becomes the byte
// that Wine 8.0 gives it: the letter it is based on for Latin letters with marks (é is e) and for
// full-width forms, '?' for all else; each half of a surrogate pair is one '?'.
std::u16string Utf16FromCp1251(std::string_view bytes);
std::string Cp1251FromUtf16(std::u16string_view text);
// UTF-8 as UTF-16 and back; each byte that begins no valid UTF-8 character is U+FFFD.
std::u16string Utf16FromUtf8(std::string_view bytes);
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-8 for code page 1251 bytes, for a terminal: the one byte that the code page leaves
// undefined (0x98, a control character in Unicode) shows as '?'.
std::string Cp1251ToUtf8(std::string_view bytes);
// Writes every byte to the descriptor, retrying interrupted and partial writes.
bool WriteAll(int descriptor, std::string_view bytes);

}  // namespace Linux
