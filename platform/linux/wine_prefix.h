// Wine prefixes as the Linux program meets them: a terminal under Wine keeps its installation and
// data folders inside one, and speaks of them by drive letters (C:\Program Files (x86)\...) that
// only the prefix gives a meaning. Wine 8.0 maps each drive through a link in the prefix's
// dosdevices folder (c: -> ../drive_c, z: -> /).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Linux {

// The nearest folder at or above a file system path that holds drive_c, as Wine's prefixes do.
std::optional<std::string> PrefixHolding(const std::string& fileSystemPath);

// The prefix that Wine 8.0 starts a program in, given the values of WINEPREFIX and HOME: the
// first, else .wine in the second; none unless that is an absolute path.
std::optional<std::string> PrefixNamedBy(const std::optional<std::string>& winePrefix,
                                         const std::optional<std::string>& home);

// The prefix whose drives the program has, as a Windows program under Wine has those of the
// prefix it was started in: the prefix holding the current folder, else the one PrefixNamedBy
// names; none when that folder is not there. It and its drives (below) are kept until the
// current folder, WINEPREFIX, HOME or the prefix's dosdevices folder changes: every path the
// program names needs them, and finding them again costs a dozen calls of the system.
std::optional<std::string> ProgramPrefix();

// Whether a Windows path begins with a drive letter and its colon (C:\a, c:/a, C:a).
bool HasDriveLetter(std::string_view windowsPath);

// The file system path that a Windows path with a drive letter (C:\a\b, c:/a/b) names inside a
// prefix: the drive's folder, found as ProgramDriveFolder finds it in the program's prefix, then
// the names as they stand. No value for a path without a drive letter or a drive the prefix does
// not have. The path's names are file system bytes (UTF-8), and their letter case is left to the
// lookup that follows.
std::optional<std::string> DrivePathInPrefix(const std::string& prefix, std::string_view windowsPath);

// The folder of a drive (a letter of either case) of the program's prefix, as its dosdevices
// link gives it; drive_c for C: and the Linux root for Z: when the prefix has no link for them,
// as every prefix that Wine makes has both. Without a prefix only Z: is there. No value for a
// drive that is not there, or whose link leads to no folder.
std::optional<std::string> ProgramDriveFolder(char letter);

// The drive by which Wine names an absolute file system path: its letter (upper case), and how
// much of the path its folder takes (the rest, after a slash, is the names below the drive).
struct OnDrive {
    char letter;
    std::size_t folderLength;
};
// Wine 8.0: of the program's drives whose folder is the path itself or a folder above it (the
// same folder by device and inode, however its link leads there), the one with the deepest
// folder; of drives of one folder, the first letter. No value when no drive holds the path.
std::optional<OnDrive> ProgramDriveHolding(const std::string& fileSystemPath);

// The users' application data folders in a prefix, %APPDATA% of a Windows program there:
// AppData/Roaming of each of its users (drive_c/users/<name>) who has one, by user name, so that
// every run finds the terminals in one order.
std::vector<std::string> ApplicationDataFoldersIn(const std::string& prefix);

}  // namespace Linux
