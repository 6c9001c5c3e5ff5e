// What the sorter asks of its program paths beyond the library's path helpers: whether a path is
// absolute, its absolute form, its parent folder, and whether two paths are the same as Windows
// compares them.
#pragma once

#include <string>

// Whether a program path is absolute: a drive letter and a separator, or a network path (\\\\).
bool IsAbsolutePath(const std::string& path);

// A path given relative to the current folder (a typed folder word) as an absolute one, with "."
// and ".." taken out and its slashes made backslashes, as the system takes them when it opens it;
// ".." never climbs above the drive or the network share's server.
std::string Absolute(const std::string& path);

// The folder that holds a path's last name, without a final backslash.
std::string ParentFolder(const std::string& path);

// Whether two program paths, or names, are the same as Windows compares them: without regard to
// letter case, Cyrillic letters too.
bool SamePath(const std::string& one, const std::string& other);
