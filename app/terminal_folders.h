// The terminal's folder layout, in one place. The words, as the sorter uses them:
//
//  - start folder: where discovery starts, the folder word or the current folder.
//  - server folder: a folder holding one trade server's symbols.sel.
//  - history: the folder that holds a terminal's server folders.
//  - terminal folder: the folder that holds a terminal's history: a data folder, or a portable
//    installation (of old named with "Trade").
//  - data folder: a current terminal's own folder below the user's application data
//    (%APPDATA%\MetaQuotes\Terminal\<32 hex digits>), holding history and origin.txt, which names
//    the installation folder it belongs to.
//  - installation folder: the folder holding terminal.exe, the terminal's program.
//  - portable installation: an installation folder that keeps its history beside terminal.exe.
//  - the folder of data folders: %APPDATA%\MetaQuotes\Terminal, which holds the data folders of
//    every installation of the user (and others, such as Common, that are none).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "trace.h"

inline constexpr char kHistoryFolder[] = "history";
inline constexpr char kTerminalProgram[] = "terminal.exe";
inline constexpr char kOriginFile[] = "origin.txt";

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

// The folder of data folders that the terminal keeps in an application data folder (%APPDATA%):
// MetaQuotes\Terminal in it.
std::string FolderOfDataFolders(const std::string& applicationData);

// The histories of the data folders in the folder of data folders (MetaQuotes\Terminal) of each
// application data folder, in that order; the trace names the data folders. None when there are
// none.
HistoryFolders UserTerminalHistories(const std::vector<std::string>& applicationDataFolders, TraceSink& trace);

// The terminal folder whose history holds the server folder, as an absolute program path; nothing
// when the server folder is not in a history folder.
std::optional<std::string> TerminalFolderOf(const std::string& serverFolder);

// The installation folder of a terminal folder, as an absolute program path: the folder that its
// origin.txt names when it is a data folder, else the terminal folder itself (a portable
// installation).
std::string InstallationFolderOf(const std::string& terminalFolder);
