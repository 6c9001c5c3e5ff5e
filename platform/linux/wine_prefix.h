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

// Whether a Windows path begins with a drive letter and its colon (C:\a, c:/a, C:a).
bool HasDriveLetter(std::string_view windowsPath);

// The file system path that a Windows path with a drive letter (C:\a\b, c:/a/b) names inside a
// prefix: the drive's folder as the prefix's dosdevices link gives it (drive_c for C: when the
// link is missing), then the names as they stand. No value for a path without a drive letter or a
// drive the prefix does not have. The path's names are file system bytes (UTF-8), and their
// letter case is left to the lookup that follows.
std::optional<std::string> DrivePathInPrefix(const std::string& prefix, std::string_view windowsPath);

// The users' application data folders in a prefix, %APPDATA% of a Windows program there:
// AppData/Roaming of each of its users (drive_c/users/<name>) who has one, by user name, so that
// every run finds the terminals in one order.
std::vector<std::string> ApplicationDataFoldersIn(const std::string& prefix);

}  // namespace Linux
