// Whether a server folder's symbols.sel already stands in name order, read as a preview reads
// it: nothing written, no backup, and an open that no other run or terminal is refused by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "trace.h"
#include "unreached_servers.h"

struct ListOrder {
    std::uint32_t records = 0;
    bool inOrder = true;  // the run would leave every record where it stands
};

// Reads folder\symbols.sel; traces its folder header, size and record count. Nothing for a folder
// without the file, and one whose file could not be reached is added to unreached with its reason,
// as the run passes over both. Every other failure is thrown as the library threw it.
std::optional<ListOrder> ReadListOrder(const std::string& folder, TraceSink& trace, UnreachedServers& unreached);
