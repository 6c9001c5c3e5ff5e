// Text between the program's code page 1251 and Linux, which keeps file names and terminal text
// in UTF-8. One table of the code page serves both directions (transcode.cpp).
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// Code page 1251 bytes as UTF-16, and back, by the table measured from Wine (best_fit_1251.h).
// A character the code page lacks becomes the byte that Wine 8.0 gives it: its best fit (é is e, a
// full-width letter the letter itself), '?' for all else; each half of a surrogate pair is one '?'.
std::u16string Utf16FromCp1251(std::string_view bytes);
std::string Cp1251FromUtf16(std::u16string_view text);
// UTF-8 as UTF-16, as Wine reads names and words (one U+FFFD for each ill-formed sequence, see
// transcode.cpp), and back.
std::u16string Utf16FromUtf8(std::string_view bytes);
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-8 for code page 1251 bytes, for a terminal: the one byte that the code page leaves
// undefined (0x98, a control character in Unicode) shows as '?'.
std::string Cp1251ToUtf8(std::string_view bytes);
// Writes every byte to the descriptor, retrying interrupted and partial writes.
bool WriteAll(int descriptor, std::string_view bytes);

}  // namespace Linux
