// The current folder as Wine 8.0 starts a Windows program in the Linux one: the Windows path it
// gives the program, and the folder that path leads to, from which relative paths are taken.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Linux {

struct CurrentFolder {
    std::string programPath;                 // in code page 1251: C:\users\me, Z:\tmp, C:\ (a drive's root)
    std::optional<std::string> driveFolder;  // the folder of its drive; none when the prefix has no such drive
    std::vector<std::string> names;          // the names on disk below the drive's folder
};

// Wine 8.0: the Linux current folder as a Windows path (its drive and names, wine_prefix.h and
// path_map.h), collapsed as Windows collapses a path; when no folder can be opened by that path
// (a name that no Windows name can be, a name that the collapse turned into one not there) or it
// leaves no room for a name within MAX_PATH, Wine starts the program in C:\windows instead. So a
// last name "MT4 " is MT4 if that folder is there, and "..." is the folder above it. None, with
// the last error set, when the Linux current folder cannot be read.
std::optional<CurrentFolder> TheCurrentFolder();

}  // namespace Linux
