// Every terminal of this user (--all): the data folders in the application data of each place the
// system keeps it, so that one run sorts them all: %APPDATA% on Windows, every Wine prefix of this
// user on Linux.
#pragma once

#include <string>

#include "server_folders.h"
#include "trace.h"
#include "utils/main_files.h"

// The server folders of every data folder of this user, each terminal's in turn; the trace names
// the prefixes and the data folders found. A folder that could not be read is named, with its
// reason, in a warning box with the caption. Nothing found is thrown as the text of its box (a
// string), which names where the program looked; the rest fails as discovery does.
ServerFolderList EveryTerminalServerFolders(TraceSink& trace, Utils::FolderList& listing, const std::string& caption);
