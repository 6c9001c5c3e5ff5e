// The instrument name of a record and the order of names.
#pragma once

#include <cstdint>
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
int NameByteValue(char byte);

// The name order: the names byte by byte by NameByteValue, the ending NUL taking part as 0.
// Negative when a's name comes first, 0 when the names are equal, positive otherwise.
int CompareSymbolNames(const SymbolRecord& a, const SymbolRecord& b);
