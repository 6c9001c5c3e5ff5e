// Where the program's backslash paths meet the Linux file system. The layer presents the file
// system the way Wine presents it to a Windows program: drive Z: is the Linux root.
#pragma once

#include <optional>
#include <string>

namespace Linux {

// The file system path of a program path: every backslash becomes a slash and a leading Z: (the
// Linux root) is dropped, so Z:\tmp\x is /tmp/x and Z: or Z:\ is /. Relative paths stay
// relative. Any other drive, and the empty path, name nothing: no value (the caller
// reports error 3, as Windows does).
std::optional<std::string> FileSystemPath(const std::string& programPath);

// The program's form of a file system path: slashes become backslashes, and an absolute path
// gets the drive Z: in front (/tmp/x is Z:\tmp\x, / is Z:\).
std::string ProgramPath(const std::string& fileSystemPath);

// The folder part of a file system path ("." for a bare name, "/" at the root) and the part
// after its last slash.
std::string FolderOf(const std::string& fileSystemPath);
std::string NameOf(const std::string& fileSystemPath);

}  // namespace Linux
