// Loading, ordering and storing the symbols.sel of one server folder.
#pragma once

#include <optional>
#include <string>

#include "sorting_commit.h"
#include "symbol_record.h"
#include "trace.h"
#include "unreached_servers.h"
#include "utils/file_hdd.h"

// What the search for a server folder's symbols.sel found, as a run and a preview make it before
// they open the file: whether it is there to be opened, and for a file that is not, why it could
// not be reached, when it could not; a folder that simply holds none yields neither.
struct SymbolFileSearch {
    bool found = false;
    std::optional<UnreachedServer> unreached;
};
// Traces the file's header, searches for filePath (folder\symbols.sel) and passes the folder over
// as unreached_servers.h says.
SymbolFileSearch SearchSymbolFile(const std::string& folder, const std::string& filePath, TraceSink& trace);

// Rewrites folder\symbols.sel in place with its records in name order, through the run's one file
// object and its lists: trace mode reads into the working list and selects into the ordered one,
// plain mode orders the working list in place and leaves the ordered one empty. A folder without
// the file is reported in trace mode and passed over; so is one whose file could not be reached,
// which is returned with its reason. Every other failure is thrown as the library threw it.
std::optional<UnreachedServer> SortSymbolFile(const std::string& folder, TraceSink& trace, Utils::FileHdd& file,
                                              SymbolList& working, SymbolList& ordered);

