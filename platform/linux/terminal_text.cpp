#include "terminal_text.h"

#include "transcode.h"

namespace Linux {
namespace {

// Without the cast, a signed char would make Cyrillic letters negative and so below 0x20.
bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; }

// U+2400 to U+241F picture the bytes 0x00 to 0x1F in order; U+2421 pictures 0x7F.
void AppendPicture(std::string& out, char byte) {
    const unsigned char code = static_cast<unsigned char>(byte);
    // 0x1B gives 0x9B, the last byte of U+241B.
    const unsigned char last = code == 0x7F ? 0xA1 : static_cast<unsigned char>(0x80 + code);
    out += "\xE2\x90";
    out += static_cast<char>(last);
}

}  // namespace

std::string ForTerminal(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    std::size_t plain = 0;
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const char byte = cp1251[i];
        if (!IsControl(byte)) continue;
        out += Cp1251ToUtf8(cp1251.substr(plain, i - plain));
        plain = i + 1;
        // This CR is dropped and the LF after it writes the line end; "\r\r\n" shows one U+240D
        // first.
        const bool endsLine = byte == '\r' && cp1251.substr(i + 1).starts_with('\n');
        if (byte == '\n') {
            out += '\n';
        } else if (!endsLine) {
            AppendPicture(out, byte);
        }
    }
    out += Cp1251ToUtf8(cp1251.substr(plain));
    return out;
}

}  // namespace Linux
