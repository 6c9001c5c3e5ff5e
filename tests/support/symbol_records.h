// Records and symbols.sel contents for the tests of loading, ordering and tracing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/symbol_record.h"
#include "temp_tree.h"

namespace Testing {

// A record holding name (cut at 128 bytes; NUL-terminated when shorter) and, after it, bytes
// that differ from record to record with tag, so that a record torn apart would show.
SymbolRecord MakeRecord(std::string_view name, std::uint8_t tag);
// One record per name, tagged 1, 2, 3, ... in file order.
SymbolList MakeRecords(std::initializer_list<std::string_view> names);

// The records' bytes one after the other.
std::string RecordBytes(const SymbolList& records);
// A whole symbols.sel: the version-400 header, the records, then the remainder.
std::string SymbolFileBytes(const SymbolList& records, std::string_view remainder = {});

// Makes the folder in the tree, with a symbols.sel holding bytes.
void MakeSymbolFile(const TempTree& tree, const std::string& folder, const std::string& bytes);

}  // namespace Testing
