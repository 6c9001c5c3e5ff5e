#include "transcode.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <iterator>

#include "best_fit_1251.h"
#include "win32_api.h"

namespace Linux {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The code page's own table, rather than the C library's converter, which a statically linked
// program could only load from the shared libraries it was meant to do without.
constexpr char16_t CharacterOf(unsigned char byte) { return kCp1251Characters[byte]; }

char ByteOf(char16_t character) {
    const auto found = std::lower_bound(std::begin(kCp1251BestFit), std::end(kCp1251BestFit), character,
                                        [](BestFitByte entry, char16_t wanted) { return entry.character < wanted; });
    if (found == std::end(kCp1251BestFit) || found->character != character) return '?';
    return static_cast<char>(found->byte);
}

void AppendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (character >> 6)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (character >> 12)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (character >> 18)));
        out.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t character) {
    if (character < 0x10000) {
        out.push_back(static_cast<char16_t>(character));
    } else {
        character -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The character that the UTF-8 bytes begin with and how many bytes it takes, decoded as Wine
// decodes the names on disk and the words of a command line. Where they begin no character,
// U+FFFD stands for the lead byte and the continuation bytes that still fitted it (a sequence
// cut short, an overlong form, a surrogate, a character past U+10FFFF), for a stray byte alone,
// and for all the rest of the text when the text ends before the lead byte's sequence would:
// Wine's "\xE2A" at the end of a name is one '?', but "\xE2A\xE2" is "?A?".
std::pair<char32_t, std::size_t> NextUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t following = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    if (following == 0) return {kReplacement, 1};
    if (bytes.size() - 1 < following) return {kReplacement, bytes.size()};
    char32_t character = lead & (0x3Fu >> following);
    std::size_t used = 1;
    for (std::size_t left = following; left > 0; --left) {
        const unsigned bits = static_cast<unsigned char>(bytes[used]) ^ 0x80u;
        if (bits >= 0x40) return {kReplacement, used};
        character = (character << 6) | bits;
        // Past U+10FFFF already: the byte that shows it is not taken.
        if (left == 2 && character >= (0x110000 >> 6)) return {kReplacement, used};
        ++used;
        const bool overlong = (left == 3 && character < (0x10000 >> 12)) || (left == 2 && character < (0x800 >> 6)) ||
                              (left == 1 && character < 0x80);
        const bool surrogate = left == 2 && character >= (0xD800 >> 6) && character <= (0xDFFF >> 6);
        if (overlong || surrogate) return {kReplacement, used};
    }
    return {character, used};
}

}  // namespace

std::u16string Utf16FromCp1251(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.push_back(CharacterOf(static_cast<unsigned char>(byte)));
    return text;
}

std::string Cp1251FromUtf16(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) bytes.push_back(ByteOf(unit));
    return bytes;
}

std::u16string Utf16FromUtf8(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto [character, length] = NextUtf8(bytes);
        AppendUtf16(text, character);
        bytes.remove_prefix(length);
    }
    return text;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            character = kReplacement;
        }
        AppendUtf8(bytes, character);
    }
    return bytes;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const char16_t character = CharacterOf(static_cast<unsigned char>(byte));
        AppendUtf8(out, character == 0x0098 ? U'?' : character);
    }
    return out;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace Linux

UINT GetACP() {
    constexpr UINT kCyrillicCodePage = 1251;
    return kCyrillicCodePage;
}

// A count of -1 converts up to the zero byte and the zero too; too small a room converts nothing.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR bytes, int byteCount, LPWSTR text, int size) {
    if (!bytes || (codePage != CP_ACP && codePage != GetACP() && codePage != CP_UTF8) || size < 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view source =
        byteCount < 0 ? std::string_view(bytes, std::strlen(bytes) + 1) : std::string_view(bytes, static_cast<std::size_t>(byteCount));
    const std::u16string converted = codePage == CP_UTF8 ? Linux::Utf16FromUtf8(source) : Linux::Utf16FromCp1251(source);
    const auto length = static_cast<int>(converted.size());
    if (size == 0) return length;
    if (!text || length > size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), text);
    return length;
}
