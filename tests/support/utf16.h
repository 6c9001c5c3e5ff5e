// The bytes of an ASCII text in UTF-16LE, as a Windows program (Notepad among them) writes a text
// file "in Unicode": each character followed by a zero byte, with or without the byte order mark
// in front. Header-only, so that the end-to-end driver, which links no test support, has it too.
#pragma once

#include <string>

namespace Testing {

inline std::string Utf16Le(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

inline std::string Utf16LeWithMark(const std::string& ascii) { return "\xFF\xFE" + Utf16Le(ascii); }

}  // namespace Testing
