#include "path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "current_folder.h"
#include "errors.h"
#include "file_names.h"
#include "short_names.h"
#include "transcode.h"
#include "win32_api.h"
#include "wine_prefix.h"

namespace Linux {
namespace {

// The ANSI functions take paths of up to MAX_PATH bytes; a longer one fails with error 206.
constexpr std::size_t kLongestPath = MAX_PATH;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':' && IsLetter(path[0]); }

char UpperCase(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Utf8FromCp1251(std::string_view bytes) { return Utf8FromUtf16(Utf16FromCp1251(bytes)); }

// Wine 8.0: history\Demo.\symbols.sel is history/Demo/symbols.sel, and a folder "..." on the way
// is ".." (FolderOfLastName refuses that). A pattern keeps its dots, and a last name of nothing
// but dots and spaces stays as it is.
std::string Trimmed(std::string name, bool last) {
    if (name.find_first_of("*?") != std::string::npos) return name;
    if (last && name.find_last_not_of(". ") == std::string::npos) return name;
    return CollapsedName(std::move(name), last);
}

// A program path taken apart by Windows' rules, before the file system is asked: the folder of
// its drive, the names on disk from there to where it starts (none for the drive's root, those of
// the current folder for a relative path), and the program's names that follow, "." and ".."
// already applied to the text.
struct Parsed {
    std::string root;
    std::vector<std::string> start;
    std::vector<std::string> names;
};

std::vector<std::string> NamesOf(std::string_view path, bool (*isSeparator)(char)) {
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end > begin) names.emplace_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

bool IsSlash(char c) { return c == '/'; }

std::optional<Parsed> NoSuchDrive() {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
}

// Where a path starts: a path without a drive on the current folder's drive, at its root when it
// begins with a separator (\x), else in the current folder; one with only the drive's letter
// (C:x) in the current folder when that is on the drive, else at the drive's root.
std::optional<Parsed> Start(std::optional<char> letter, bool fromRoot) {
    Parsed parsed;
    if (!letter || !fromRoot) {
        const std::optional<CurrentFolder> current = TheCurrentFolder();
        if (!current) return std::nullopt;
        if (!letter || *letter == current->programPath.front()) {
            if (!current->driveFolder) return NoSuchDrive();
            parsed.root = *current->driveFolder;
            if (!fromRoot) parsed.start = current->names;
            return parsed;
        }
    }
    std::optional<std::string> folder = ProgramDriveFolder(*letter);
    if (!folder) return NoSuchDrive();
    parsed.root = std::move(*folder);
    return parsed;
}

std::optional<Parsed> Parse(std::string_view path) {
    if (path.size() > kLongestPath) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    if (path.empty()) return NoSuchDrive();
    const std::optional<char> letter = HasDrive(path) ? std::optional<char>(UpperCase(path[0])) : std::nullopt;
    if (letter) path.remove_prefix(2);
    std::optional<Parsed> parsed = Start(letter, !path.empty() && IsSeparator(path.front()));
    if (!parsed) return std::nullopt;
    for (std::string& name : NamesOf(path, IsSeparator)) {
        if (name == ".") continue;
        if (name != "..") {
            parsed->names.push_back(std::move(name));
        } else if (!parsed->names.empty()) {
            parsed->names.pop_back();
        } else if (!parsed->start.empty()) {
            parsed->start.pop_back();
        }
    }
    for (std::size_t i = 0; i < parsed->names.size(); ++i)
        parsed->names[i] = Trimmed(parsed->names[i], i + 1 == parsed->names.size());
    return parsed;
}

std::string Joined(const std::string& root, const std::vector<std::string>& names) {
    std::string path = root;
    for (const std::string& name : names) path = Child(path, name);
    return path;
}

// The folder that holds the path's last name, each folder on the way found by NameInFolder.
// Error 123 for a folder name that no name can be, 3 for a folder that is not there.
std::optional<std::string> FolderOfLastName(const Parsed& parsed) {
    std::string folder = Joined(parsed.root, parsed.start);
    for (std::size_t i = 0; i + 1 < parsed.names.size(); ++i) {
        if (IsDotName(parsed.names[i]) || HasCharacterNoNameHolds(parsed.names[i])) {
            ::SetLastError(ERROR_INVALID_NAME);
            return std::nullopt;
        }
        const std::optional<std::string> found = NameInFolder(folder, parsed.names[i]);
        if (!found) {
            ::SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        folder = Child(folder, *found);
    }
    return folder;
}

}  // namespace

std::optional<std::string> FileSystemPath(const std::string& programPath) {
    const std::optional<Parsed> parsed = Parse(programPath);
    if (!parsed) return std::nullopt;
    if (parsed->names.empty()) return Joined(parsed->root, parsed->start);
    const std::optional<std::string> folder = FolderOfLastName(*parsed);
    if (!folder) return std::nullopt;
    const std::string& last = parsed->names.back();
    if (HasCharacterNoNameHolds(last)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    const std::optional<std::string> found = NameInFolder(*folder, last);
    return Child(*folder, found ? *found : Utf8FromCp1251(last));
}

std::optional<SearchPlace> SearchPlaceOf(const std::string& programPattern) {
    std::optional<Parsed> parsed = Parse(programPattern);
    if (!parsed) return std::nullopt;
    // A pattern ending in a separator names no entry: the folder's own entry is found by its name.
    if (parsed->names.empty() || IsSeparator(programPattern.back())) return SearchPlace{Joined(parsed->root, parsed->start), ""};
    const std::optional<std::string> folder = FolderOfLastName(*parsed);
    if (!folder) return std::nullopt;
    return SearchPlace{*folder, parsed->names.back()};
}

std::optional<std::string> ReachableProgramPath(std::u16string_view windowsPath) {
    const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == u':' && windowsPath[0] < 0x80 &&
                          IsLetter(static_cast<char>(windowsPath[0]));
    std::string path = hasDrive ? std::string{static_cast<char>(windowsPath[0]), ':'} : std::string();
    if (hasDrive) windowsPath.remove_prefix(2);
    const bool fromRoot = !windowsPath.empty() && (windowsPath.front() == u'\\' || windowsPath.front() == u'/');
    const std::optional<Parsed> start =
        Start(hasDrive ? std::optional<char>(UpperCase(path[0])) : std::nullopt, fromRoot);
    if (!start) return std::nullopt;
    std::string folder = Joined(start->root, start->start);
    const std::vector<std::string> names = NamesOf(Utf8FromUtf16(windowsPath), IsSeparator);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (IsDotName(names[i])) return std::nullopt;
        const std::u16string typed = Utf16FromUtf8(names[i]);
        const std::string lookedFor = Trimmed(names[i], i + 1 == names.size());
        const std::optional<std::string> entry = EntryInFolder(folder, Utf16FromUtf8(lookedFor));
        if (!entry) return std::nullopt;
        folder = Child(folder, *entry);
        const std::string spelled = Cp1251FromUtf16(typed);
        if (i > 0 || fromRoot) path += "\\";
        path += Utf16FromCp1251(spelled) == typed ? spelled : NarrowName(Utf16FromUtf8(*entry));
    }
    return path;
}

NamesOnDrive NamesOnDriveOf(const std::string& fileSystemPath) {
    std::vector<std::string> names = NamesOf(fileSystemPath, IsSlash);
    const bool climbs = std::any_of(names.begin(), names.end(), [](const std::string& name) { return name == "." || name == ".."; });
    const std::optional<OnDrive> drive = climbs ? std::nullopt : ProgramDriveHolding(fileSystemPath);
    if (!drive) return {'Z', std::move(names)};
    return {drive->letter, NamesOf(std::string_view(fileSystemPath).substr(drive->folderLength), IsSlash)};
}

std::string ProgramPath(const NamesOnDrive& path) {
    std::string programPath = std::string(1, path.letter) + ":";
    for (const std::string& name : path.names) programPath += "\\" + ProgramName(name);
    return path.names.empty() ? programPath + "\\" : programPath;
}

std::string ProgramPath(const std::string& fileSystemPath) {
    if (fileSystemPath.starts_with('/')) return ProgramPath(NamesOnDriveOf(fileSystemPath));
    std::string path;
    for (const std::string& name : NamesOf(fileSystemPath, IsSlash)) path += (path.empty() ? "" : "\\") + ProgramName(name);
    return path;
}

std::string CollapsedName(std::string name, bool last) {
    if (!last) {
        if (name.ends_with('.')) name.pop_back();
        return name;
    }
    name.erase(name.find_last_not_of(". ") + 1);
    return name;
}

std::vector<std::string> Collapsed(std::vector<std::string> names) {
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = CollapsedName(std::move(names[i]), i + 1 == names.size());
    if (!names.empty() && names.back().empty()) names.pop_back();
    return names;
}

std::string ProgramName(std::string_view fileSystemName) {
    std::string name = NarrowName(Utf16FromUtf8(fileSystemName));
    std::replace_if(name.begin(), name.end(), IsSeparator, '?');
    return name;
}

std::optional<std::string> NameInFolder(const std::string& folder, std::string_view programName) {
    return EntryInFolder(folder, Utf16FromCp1251(programName));
}

std::optional<std::string> EntryInFolder(const std::string& folder, std::u16string_view name) {
    const std::string exact = Utf8FromUtf16(name);
    struct stat status {};
    if (::lstat(Child(folder, exact).c_str(), &status) == 0) return exact;
    const FolderListing listing = ListingOf(folder);
    if (!listing) return std::nullopt;
    std::optional<std::string> byShortName;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view onDisk = entry->d_name;
        if (IsDotName(onDisk)) continue;
        const std::u16string text = Utf16FromUtf8(onDisk);
        if (SameNameIgnoringCase(text, name)) return std::string(onDisk);
        if (!byShortName && SameNameIgnoringCase(ShortNameOf(text), name)) byShortName = std::string(onDisk);
    }
    return byShortName;
}

std::string FolderOf(const std::string& fileSystemPath) {
    const std::size_t slash = fileSystemPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return fileSystemPath.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FolderListing ListingOf(const std::string& folder) { return FolderListing(::opendir(folder.c_str())); }

std::optional<std::vector<std::string>> SortedEntriesOf(const std::string& folder) {
    const FolderListing listing = ListingOf(folder);
    if (!listing) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get()))
        if (!IsDotName(entry->d_name)) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = Child(folder, name);
    return names;
}

}  // namespace Linux
