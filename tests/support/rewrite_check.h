// What rewriting one symbols.sel must leave behind, and a check of the program against it, shared
// by the unit tests of hostile files, the replay of the fuzzing corpus and the fuzzer itself.
#pragma once

#include <string>
#include <string_view>

#include "app/symbol_record.h"
#include "temp_tree.h"

namespace Testing {

// The whole records behind the 4-byte header; none in a file too short for one.
SymbolList RecordsOf(std::string_view fileBytes);
// The file after its rewrite: header, remainder and length as they were, the records in
// OracleOrder, so a stable sorted permutation of the whole records.
std::string SortedFileBytes(std::string_view fileBytes);
// The trace-mode output of SortSymbolFile for the file at filePath holding fileBytes: the
// ordering table pass by pass from OracleSelection, the rows laid out as the program documents
// them, the fixed lines and heads as the program writes them.
std::string ExpectedFileTrace(const std::string& filePath, std::string_view fileBytes);

// Writes fileBytes as folder\symbols.sel in the tree and rewrites it with SortSymbolFile, once in
// plain mode and once in trace mode; returns the first thing that differs from what is expected
// (the file, the trace, the lists, a failure thrown, a file left open), or an empty text.
std::string CheckRewrite(const TempTree& tree, const std::string& folder, std::string_view fileBytes);

}  // namespace Testing
