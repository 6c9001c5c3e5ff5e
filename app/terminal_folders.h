// The terminal folders that a current terminal has beside the one named with "Trade": its data
// folder (origin.txt and history, below %APPDATA%\MetaQuotes\Terminal), its installation folder
// (terminal.exe without history), a portable installation (terminal.exe with history) and a
// folder holding the data folders of several terminals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "trace.h"

// The history folders whose sub-folders are the server folders, in the order to sort them.
using HistoryFolders = std::vector<std::string>;

// For a start folder that is neither named history nor named with "Trade": the data folder's
// history, the portable installation's history, the histories of the data folders of an
// installation folder, or those of the data folders among its sub-folders (others, such as
// Common, are passed over), in listing order. Nothing when it is none of these. The trace
// says which it is and which data folders it led to. An installation folder whose data folder
// is not found is thrown as the text of its box (a string).
std::optional<HistoryFolders> OtherTerminalHistories(const std::string& startFolder, TraceSink& trace);

// For a start folder named with "Trade" whose history could not be listed: the histories of its
// data folders when it is an installation folder, as above; nothing when it is not one.
std::optional<HistoryFolders> InstallationHistories(const std::string& startFolder, TraceSink& trace);
