// One instrument record of symbols.sel, where the records stand in the file, and the lists that
// hold a file's records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sys.h"

constexpr std::size_t kSymbolRecordSize = 128;
// A symbols.sel holds a header of this size, then its records, then any bytes too few for one.
constexpr std::uint32_t kSymbolFileHeaderSize = 4;

// 128 bytes; from offset 0 the instrument name, NUL-terminated. Every copy moves all 128 bytes.
struct SymbolRecord {
    char bytes[kSymbolRecordSize];
};
static_assert(sizeof(SymbolRecord) == kSymbolRecordSize);

// A file's size is a 32-bit number, so a list never holds more records than this.
constexpr std::size_t kMostSymbolRecords = UINT32_MAX / kSymbolRecordSize;

// The working list and the ordered list; their memory can be failed by the tests' fault plans.
using SymbolList = std::vector<SymbolRecord, Sys::Allocator<SymbolRecord>>;
