// What the sorter asks of its program paths beyond the library's path helpers: whether a path is
// absolute, and whether two paths are the same as Windows compares them.
#pragma once

#include <string>

// Whether a program path is absolute: a drive letter and a separator, or a network path (\\\\).
bool IsAbsolutePath(const std::string& path);

// Whether two program paths, or names, are the same as Windows compares them: without regard to
// letter case, Cyrillic letters too.
bool SamePath(const std::string& one, const std::string& other);
