#include "transcode.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>

namespace Linux {
namespace {

// The characters of code page 1251's bytes 0x80 to 0xBF. 0x98, which the code page leaves
// undefined, stands for U+0098, as in Wine 8.0's table, so that every byte has a character and
// comes back unchanged. A table of our own rather than the C library's converter, which a
// statically linked program could only load from the shared libraries it was meant to do without.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char16_t kFirstLetter = 0x0410;  // bytes 0xC0 to 0xFF are А to я in alphabet order
constexpr char16_t kReplacement = 0xFFFD;

constexpr char16_t CharacterOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xC0) return kUpperHalf[byte - 0x80u];
    return static_cast<char16_t>(kFirstLetter + (byte - 0xC0u));
}

struct ByteOfCharacter {
    char16_t character;
    unsigned char byte;
};

// Wine 8.0: the letters it puts for Latin letters with marks from U+00C0 on, as it converts them
// to code page 1251 (measured there); '?' where it has none.
constexpr std::string_view kLatinLetters =
    "AAAAAA?CEEEEIIII?NOOOOO?OUUUUY??aaaaaa?ceeeeiiii?nooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI???JjKk?LlLlLl?"
    "?LlNnNnNn???OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz?"
    "b??????????????????????I??l????OOo?????????t??TUu???????????????"
    "?????????????AaIiOoUuUuUuUuUu?Aa????GgGgKkOoOo??j";
constexpr char16_t kFirstLatinLetter = 0x00C0;
// Full-width forms of the printable ASCII characters. Wine 8.0: it gives them as those characters.
constexpr char16_t kFirstFullWidth = 0xFF01;
constexpr char16_t kLastFullWidth = 0xFF5E;
constexpr char16_t kFullWidthOffset = 0xFEE0;
// Wine 8.0: the bytes it puts for arrows, box-drawing pieces and a few symbols, by character.
constexpr ByteOfCharacter kSymbolBytes[] = {
    {0x203C, 0x21}, {0x2190, 0x3C}, {0x2191, 0x5E}, {0x2192, 0x3E}, {0x2193, 0x76}, {0x2194, 0x2D}, {0x2195, 0xA6},
    {0x21A8, 0xA6}, {0x2219, 0x95}, {0x221A, 0x76}, {0x221F, 0x4C}, {0x2302, 0xA6}, {0x2500, 0x2D}, {0x2502, 0xA6},
    {0x250C, 0x2D}, {0x2510, 0xAC}, {0x2514, 0x4C}, {0x2518, 0x2D}, {0x251C, 0x2B}, {0x2524, 0x2B}, {0x252C, 0x54},
    {0x2534, 0x2B}, {0x253C, 0x2B}, {0x2550, 0x3D}, {0x2551, 0xA6}, {0x2552, 0x2D}, {0x2553, 0xE3}, {0x2554, 0xE3},
    {0x2555, 0xAC}, {0x2556, 0xAC}, {0x2557, 0xAC}, {0x2558, 0x4C}, {0x2559, 0x4C}, {0x255A, 0x4C}, {0x255B, 0x2D},
    {0x255C, 0x2D}, {0x255D, 0x2D}, {0x255E, 0xA6}, {0x255F, 0xA6}, {0x2560, 0xA6}, {0x2561, 0xA6}, {0x2562, 0xA6},
    {0x2563, 0xA6}, {0x2564, 0x54}, {0x2565, 0x54}, {0x2566, 0x54}, {0x2567, 0xA6}, {0x2568, 0xA6}, {0x2569, 0xA6},
    {0x256A, 0x2B}, {0x256B, 0x2B}, {0x256C, 0x2B}, {0x2580, 0x2D}, {0x2584, 0x2D}, {0x2588, 0x2D}, {0x258C, 0xA6},
    {0x2590, 0xA6}, {0x2591, 0x2D}, {0x2592, 0x2D}, {0x2593, 0x2D}, {0x25A0, 0xA6}, {0x25AC, 0x2D}, {0x25B2, 0x5E},
    {0x25BA, 0x3E}, {0x25BC, 0xA1}, {0x25C4, 0x3C}, {0x25CB, 0x30}, {0x25D8, 0x95}, {0x25D9, 0x30}, {0x263A, 0x4F},
    {0x263B, 0x4F}, {0x263C, 0x30}, {0x2640, 0x2B}, {0x2642, 0x3E}, {0x2660, 0xA6}, {0x2663, 0xA6}, {0x2665, 0xA6},
    {0x2666, 0xA6}, {0x266A, 0x64}, {0x266B, 0x64},
};

constexpr std::array<ByteOfCharacter, 128> MakeUpperHalfBytes() {
    std::array<ByteOfCharacter, 128> bytes{};
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        bytes[byte - 0x80] = {CharacterOf(static_cast<unsigned char>(byte)), static_cast<unsigned char>(byte)};
    std::sort(bytes.begin(), bytes.end(), [](auto a, auto b) { return a.character < b.character; });
    return bytes;
}

// The same table, by character.
constexpr std::array<ByteOfCharacter, 128> kUpperHalfBytes = MakeUpperHalfBytes();

// The byte for a character in a table ordered by character, if the table has it.
template <class Table>
std::optional<char> FoundByte(const Table& table, char16_t character) {
    const auto found = std::lower_bound(std::begin(table), std::end(table), character,
                                        [](ByteOfCharacter entry, char16_t wanted) { return entry.character < wanted; });
    if (found == std::end(table) || found->character != character) return std::nullopt;
    return static_cast<char>(found->byte);
}

char ByteOf(char16_t character) {
    if (character < 0x80) return static_cast<char>(character);
    if (const std::optional<char> own = FoundByte(kUpperHalfBytes, character)) return *own;
    if (character >= kFirstLatinLetter && std::size_t{character} - kFirstLatinLetter < kLatinLetters.size())
        return kLatinLetters[character - kFirstLatinLetter];
    if (character >= kFirstFullWidth && character <= kLastFullWidth)
        return static_cast<char>(character - kFullWidthOffset);
    return FoundByte(kSymbolBytes, character).value_or('?');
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

// The character that the UTF-8 bytes begin with and how many bytes it takes; U+FFFD and one
// byte where they begin none (a stray, overlong or cut-short sequence, or a surrogate).
std::pair<char32_t, std::size_t> NextUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead >= 0xF5 || bytes.size() < length) return {kReplacement, 1};
    char32_t character = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {kReplacement, 1};
        character = (character << 6) | (next & 0x3Fu);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < shortest[length] || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000))
        return {kReplacement, 1};
    return {character, length};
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
