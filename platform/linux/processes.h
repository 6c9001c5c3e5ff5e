// The processes of the system as the program's process calls see them. Every process of /proc is
// listed but the kernel's own threads, which run no program; the program a process runs is found
// as a program of the same Wine prefix would find it: a Windows program under Wine (a trading
// terminal) keeps the path it was started with as the first word of its command line, a Windows
// path such as C:\Program Files (x86)\MetaTrader 4\terminal.exe that only its Wine prefix gives a
// meaning, or a Unix one. A process whose /proc entries have gone or cannot be read has no program
// path, and the caller passes it over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32_api.h"

namespace Linux {

// What /proc tells of one process that its program path is made from. A part that could not be
// read is missing.
struct ProcessFacts {
    std::vector<std::string> commandLine{};                 // empty for a kernel thread
    std::optional<std::vector<std::string>> environment{};  // NAME=value
    std::optional<std::string> currentFolder{};
    std::optional<std::string> executable{};                // the file the process executes
};

// The word of a command line that names a Windows program (a name ending in .exe): the first
// word, as Wine leaves it, or the word after a Wine loader still in front of it.
std::optional<std::string_view> WindowsProgramWord(const std::vector<std::string>& commandLine);

// The Wine prefix of a process: WINEPREFIX of its environment, else .wine in its HOME, as Wine
// itself takes it; none unless that is an absolute path.
std::optional<std::string> WinePrefixOf(const std::vector<std::string>& environment);

// The file system path of the program a process runs, with symbolic links resolved as the
// current folder's path has them: a Windows program's drive path inside the process's prefix, its
// Unix path, or its relative path from the process's current folder; for any other process the
// file it executes. None when a part that is needed is missing.
std::optional<std::string> ProgramFile(const ProcessFacts& process);

// Closes a snapshot or a process handle; false for a handle that is neither.
bool CloseProcessObject(HANDLE handle);

}  // namespace Linux
