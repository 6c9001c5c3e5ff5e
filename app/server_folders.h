// Finding the trade-server folders whose symbols.sel files the run rewrites.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_folders.h"
#include "trace.h"
#include "utils/main_files.h"

// The start folder of discovery and its last component, kept by the run until it ends.
struct DiscoveryTexts {
    std::string startFolder;
    std::string lastComponent;
};

// Server folder paths in the order the folder search yielded them; never sorted.
using ServerFolderList = std::vector<std::string>;

// Turns the folder word (the current folder when there is none) into the server folders: the
// folder itself when it holds symbols.sel, the sub-folders of a history folder, or those of the
// history folder of a terminal folder (a name containing "Trade"), and those of a data folder, an
// installation folder or a folder of data folders; never a folder named downloads. The texts and
// the listing are the run's; they are overwritten here. A foreign folder and an empty result are
// thrown as char*, a listing failure as the library's string.
ServerFolderList FindServerFolders(const std::optional<std::string>& folderWord, TraceSink& trace,
                                   DiscoveryTexts& texts, Utils::FolderList& listing);

// The server folders of these histories, in their order, as discovery lists them; an empty result
// is thrown as FindServerFolders throws it.
ServerFolderList ServerFoldersOf(const HistoryFolders& histories, Utils::FolderList& listing);
