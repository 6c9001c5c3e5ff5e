// The trace-mode lines of one server folder: which file, its size and record count, the table of
// its instruments as loaded, and one row for every comparison pass of the ordering. Each line
// goes to the console whole, in code page 1251; the callers write them only in trace mode.
#pragma once

#include <cstdint>
#include <string>

#include "symbol_record.h"

namespace Trace {

// filePath is the server folder followed by "\symbols.sel".
void FolderHeader(const std::string& filePath);
void FileNotFound(const std::string& filePath);
// A file the run could not reach, and why (one sentence).
void FileNotReached(const std::string& filePath, const std::string& reason);

void FileSize(std::uint32_t size);
void RecordCount(std::uint32_t count);

void InstrumentTableHead();
void InstrumentRow(std::uint32_t index, const SymbolRecord& record);
void InstrumentTableFoot();

// One step fills ordered-list slot `step`; each of its passes compares the candidate with the
// working-list record at `position` from name byte `bytePosition` on.
void StepHeader();
void ComparisonRow(std::uint32_t step, const SymbolRecord& candidate, std::uint32_t position,
                   const SymbolRecord& other, std::uint32_t bytePosition);
void OrderingTableFoot();

void WrittenSize(std::uint32_t written);

}  // namespace Trace
