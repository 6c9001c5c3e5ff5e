// Where the program's paths meet the Linux file system. The layer presents the file system the
// way Wine 8.0 presents it to a Windows program whose code page is 1251: drive Z: is the Linux
// root, names on disk are UTF-8 and reach the program as code page 1251 bytes, a path is taken
// apart and put together by Windows' rules, and each name in it is found without regard to
// letter case. These are the only places where program paths become file system paths and back.
// Names are taken as UTF-8 whatever the locale says, as Linux systems and Wine 8.0 keep them; a
// byte that begins no UTF-8 character reaches the program as '?', and such a name cannot be found.
#pragma once

#include <dirent.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Linux {

// The file system path of a program path (backslashes or slashes between names; Z:\tmp\x is
// /tmp/x, C:\users is drive_c/users of the program's prefix, wine_prefix.h; a relative path is
// taken from the current folder, a path from the root of a drive from the current folder's
// drive, as Windows takes them), each name in it found as NameInFolder finds it. No value, with
// the last error set, when the path cannot name anything: 206 when it is longer than a path can
// be, 123 when a name in it holds a character that no name can, 3 when a folder on the way is
// missing or the prefix has no such drive.
std::optional<std::string> FileSystemPath(const std::string& programPath);

// A search pattern's folder, as FileSystemPath finds it, and its last name, which may hold
// wildcards (program bytes; empty when the pattern ends with a separator).
struct SearchPlace {
    std::string folder;
    std::string pattern;
};
std::optional<SearchPlace> SearchPlaceOf(const std::string& programPattern);

// An absolute file system path as Wine 8.0 names it: the drive of the program's prefix that
// holds it (ProgramDriveHolding, wine_prefix.h) and the names on disk below that drive's folder. A path
// that no drive holds, or with a name "." or "..", is on Z: with all its names, which then climb
// as they stand, from the Linux root.
struct NamesOnDrive {
    char letter;
    std::vector<std::string> names;
};
NamesOnDrive NamesOnDriveOf(const std::string& fileSystemPath);

// A Windows path in UTF-16 whose letters code page 1251 lacks, as a word the exe is given: the
// same path with each such name put as the short name of the entry it names (short_names.h), the
// form in which the exe reaches the folder; none when a name on the way is not there.
std::optional<std::string> ReachableProgramPath(std::u16string_view windowsPath);

// The program's form of a file system path: the names in code page 1251, backslashes between
// them, and the drive in front of an absolute path (/tmp/x is Z:\tmp\x, / is Z:\, and the
// prefix's drive_c/users is C:\users).
std::string ProgramPath(const std::string& fileSystemPath);
std::string ProgramPath(const NamesOnDrive& path);

// The names of a path as Windows collapses a whole path (Wine 8.0 the same): each folder's name
// loses one trailing dot, the last name its trailing dots and spaces, and goes when nothing is
// left of it.
std::string CollapsedName(std::string name, bool last);
std::vector<std::string> Collapsed(std::vector<std::string> names);
// The program's form of one name on disk, as a search shows it: in code page 1251, or by its short
// name when the code page cannot spell it (short_names.h). A backslash would separate names; it
// is '?', so that the program can never take such a name apart into other names nor find it.
std::string ProgramName(std::string_view fileSystemName);

// The entry of a folder that a name (program bytes) stands for: the one with exactly its bytes,
// else the first one, in the folder's own order, that is the same name without regard to case.
std::optional<std::string> NameInFolder(const std::string& folder, std::string_view programName);
// The same for a name in UTF-16; a name is found by its short name too (short_names.h), as
// Wine 8.0 finds it, when no entry has the name itself.
std::optional<std::string> EntryInFolder(const std::string& folder, std::u16string_view name);

// The folder part of a file system path ("." for a bare name, "/" at the root), and a name
// joined to a folder.
std::string FolderOf(const std::string& fileSystemPath);
std::string Child(const std::string& folder, const std::string& name);

// "." or "..", the entries a folder listing gives for the folder itself and its parent.
bool IsDotName(std::string_view name);

// Whether a file system path leads to a folder, through links too.
bool IsFolder(const std::string& path);

// A folder's listing as opendir gives it, closed when it goes; null when the folder cannot be
// listed, errno telling why.
struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using FolderListing = std::unique_ptr<DIR, FolderCloser>;
FolderListing ListingOf(const std::string& folder);
// A folder's entries but "." and "..", as paths, in the byte order of their names, so that every
// run meets them in one order; none when the folder cannot be listed, errno telling why.
std::optional<std::vector<std::string>> SortedEntriesOf(const std::string& folder);

}  // namespace Linux
