// Listing the sub-folders that a folder search pattern matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Utils {

// One entry exactly as the folder search returned it.
using FolderEntry = WIN32_FIND_DATAA;
using FolderList = std::vector<FolderEntry>;

namespace MainFiles {

// Replaces list with the sub-folders the search on pattern yields, in search order, without the
// folder's own and its parent's entries; returns their number. Throws its failure text (a
// string) when the search cannot start.
std::uint32_t GetList(const std::string& pattern, FolderList& list);

}  // namespace MainFiles
}  // namespace Utils
