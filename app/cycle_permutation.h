// Applying a permutation to a list of records in place, along the permutation's cycles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "symbol_record.h"

// A gather in place: afterwards slot k of records holds the record that stood at sources[k],
// for every k below count. Each record moves once, straight to its slot, except a few that wait
// in temporaries on the way; nothing is allocated. A long list's records move on several threads.
// sources must be a permutation of 0 to count - 1; it is used up as the records move.
void PermuteInPlace(SymbolRecord* records, std::uint32_t* sources, std::size_t count);
