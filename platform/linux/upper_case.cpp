// Upper-casing by code page 1251, the ANSI code page of a Russian Windows system.
#include <array>

#include "win32_api.h"

namespace {

struct LetterPair {
    unsigned char lower;
    unsigned char upper;
};

// Cyrillic letters outside the alphabet block 0xE0..0xFF, whose capitals lie scattered.
constexpr LetterPair scatteredPairs[] = {
    {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
    {0xA2, 0xA1}, {0xB8, 0xA8}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2},
    {0xBE, 0xBD},
};

constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) table[byte] = static_cast<unsigned char>(byte);
    for (unsigned byte = 'a'; byte <= 'z'; ++byte) table[byte] = static_cast<unsigned char>(byte - 0x20);
    for (unsigned byte = 0xE0; byte <= 0xFF; ++byte) table[byte] = static_cast<unsigned char>(byte - 0x20);
    for (const LetterPair& pair : scatteredPairs) table[pair.lower] = pair.upper;
    return table;
}

constexpr std::array<unsigned char, 256> upperTable = MakeUpperTable();

}  // namespace

// Every byte of the count is upper-cased, zero bytes and what follows them included.
DWORD CharUpperBuffA(LPSTR text, DWORD length) {
    if (!text) return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = static_cast<char>(upperTable[static_cast<unsigned char>(text[i])]);
    return length;
}
