// The order of symbol names and the traced selection, written out plainly as the program's
// documentation states them, to check the program's own ordering against.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/symbol_record.h"

namespace Testing {

// The name's bytes up to the NUL (at most 128), then the NUL itself, each byte as a signed char:
// two names compare as their keys do.
std::vector<signed char> OracleKey(const SymbolRecord& record);
// The name's bytes up to the NUL, at most all 128 of them.
std::string_view OracleName(const SymbolRecord& record);
// The name byte at position; the NUL assumed behind the last byte of a record without one is 0.
char OracleByte(const SymbolRecord& record, std::uint32_t position);
// The records stably sorted by OracleKey.
SymbolList OracleOrder(const SymbolList& records);

// One pass of the traced selection, with the values its comparison row shows.
struct SelectionPass {
    std::uint32_t step;
    const SymbolRecord& candidate;
    std::uint32_t position;
    const SymbolRecord& other;
    std::uint32_t bytePosition;
};

// Runs the selection on the records step by step and pass by pass, calling onStep at the start of
// every step and onPass for every pass; returns the records in the order it chose them.
SymbolList OracleSelection(SymbolList working, const std::function<void(std::uint32_t step)>& onStep,
                           const std::function<void(const SelectionPass&)>& onPass);

}  // namespace Testing
