// The preview of a run (--check): the lists found as the run finds them, each read and none
// written, and a report of which of them the run would change.
#pragma once

#include <string>

#include "server_folders.h"
#include "trace.h"

// Reads the symbols.sel of every server folder and shows the report where the user reads it:
// on standard output when the program keeps it, else in an information box with the caption,
// which names the first lists of each kind and how many there are. A running terminal is named
// and its lists are read all the same; lists not reached are shown in their warning box first.
// Returns whether any list is out of order. A failure is thrown as the run throws it.
bool PreviewServerFolders(const ServerFolderList& folders, TraceSink& trace, const std::string& caption);
