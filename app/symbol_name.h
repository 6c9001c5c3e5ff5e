// The instrument name of a record and the order of names.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "symbol_record.h"

// The name's bytes up to its NUL. A record without a NUL is taken to end its name at the record's
// last byte, so nothing ever reads past the 128 bytes.
std::string_view SymbolName(const SymbolRecord& record);

// The name byte at position; the NUL that ends the name (also the one assumed behind the record's
// last byte) is 0.
char NameByte(const SymbolRecord& record, std::uint32_t position);

// A name byte as the ordering weighs it: a signed 8-bit value, so that 0x80-0xFF (all Cyrillic
// letters of code page 1251) rank below the NUL and every ASCII byte.
inline int NameByteValue(char byte) { return static_cast<signed char>(byte); }

// Names a word at a time (SWAR, "SIMD within a register"): a word holds several name bytes, the
// first one lowest, and one test finds the zero bytes among them.
constexpr std::uint64_t kEveryByteLowBit = 0x0101010101010101u;
constexpr std::uint64_t kEveryByteTopBit = 0x8080808080808080u;

// The classic has-zero-byte test ((w - 0x01..01) & ~w & 0x80..80, see "Bit Twiddling Hacks",
// "Determine if a word has a zero byte"): sets the top bit of every zero byte of word. The borrow
// of the subtraction may also set it in a byte above a zero byte, never below the lowest one, so
// the lowest flag marks the first zero byte exactly.
template <class Word>
constexpr Word ZeroByteFlags(Word word) {
    return static_cast<Word>((word - static_cast<Word>(kEveryByteLowBit)) & ~word &
                             static_cast<Word>(kEveryByteTopBit));
}

// The name order: the names byte by byte by NameByteValue, the ending NUL taking part as 0.
// Negative when a's name comes first, 0 when the names are equal, positive otherwise.
//
// Defined here so that the ordering, which calls it in its inner loops, has it inline.
// It compares eight bytes at a time, since most names differ or end within their first eight:
// in a word, the lowest byte that differs from the other name's or ends this name decides.
inline int CompareSymbolNames(const SymbolRecord& a, const SymbolRecord& b) {
    static_assert(std::endian::native == std::endian::little, "a word's lowest byte must be its first name byte");
    for (std::size_t offset = 0; offset < kSymbolRecordSize; offset += sizeof(std::uint64_t)) {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        std::memcpy(&left, a.bytes + offset, sizeof left);
        std::memcpy(&right, b.bytes + offset, sizeof right);
        const std::uint64_t decisive = (left ^ right) | ZeroByteFlags(left);
        if (decisive == 0) continue;
        const std::size_t at = offset + static_cast<std::size_t>(std::countr_zero(decisive)) / 8;
        const int leftByte = NameByteValue(a.bytes[at]);
        const int rightByte = NameByteValue(b.bytes[at]);
        return leftByte < rightByte ? -1 : (leftByte > rightByte ? 1 : 0);
    }
    return 0;
}
