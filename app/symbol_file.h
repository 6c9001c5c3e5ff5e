// Loading, ordering and storing the symbols.sel of one server folder.
#pragma once

#include <optional>
#include <string>

#include "sorting_commit.h"
#include "symbol_record.h"
#include "trace.h"
#include "unreached_servers.h"
#include "utils/file_hdd.h"

// Rewrites folder\symbols.sel in place with its records in name order, through the run's one file
// object and its lists: trace mode reads into the working list and selects into the ordered one,
// plain mode orders the working list in place and leaves the ordered one empty. A folder without
// the file is reported in trace mode and passed over; so is one whose file could not be reached,
// which is returned with its reason. Every other failure is thrown as the library threw it.
std::optional<UnreachedServer> SortSymbolFile(const std::string& folder, TraceSink& trace, Utils::FileHdd& file,
                                              SymbolList& working, SymbolList& ordered);

// A preview of SortSymbolFile for one server folder: whether its symbols.sel is in order, and its
// record count (ReadSymbolFileOrder); none when the folder holds no file.
std::optional<SymbolFileOrder> CheckSymbolFile(const std::string& folder);
