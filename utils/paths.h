// Path texts: code page 1251 bytes, the backslash their only separator. The text functions never
// touch the file system and never fail; they return a new text.
#pragma once

#include <cstdint>
#include <string>

namespace Utils {

enum class PathKind : std::uint16_t { Absent = 0, Folder = 1, File = 2 };

// A valid path is 2 to 260 bytes long.
bool IsValidPath(const std::string& path);
std::string StripTrailingBackslash(const std::string& path);
std::string AddTrailingBackslash(const std::string& path);
std::string GetFolderPart(const std::string& path);
std::string GetLastComponent(const std::string& path);
std::string GetNameNoExtension(const std::string& path);
std::string GetExtension(const std::string& path);

// The process's current folder with a final backslash, or an empty text when it cannot be read.
std::string GetCurrentFolder();
// What a folder search finds at the path: nothing, a folder, or anything else (a file).
PathKind GetPathKind(const std::string& path);

}  // namespace Utils
