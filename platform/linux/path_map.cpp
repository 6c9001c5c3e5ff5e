#include "path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "errors.h"
#include "file_names.h"
#include "short_names.h"
#include "transcode.h"
#include "win32_api.h"

namespace Linux {
namespace {

// The ANSI functions take paths of up to MAX_PATH bytes; a longer one fails with error 206.
constexpr std::size_t kLongestPath = MAX_PATH;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':' && IsLetter(path[0]); }

bool IsLinuxRootDrive(char letter) { return letter == 'Z' || letter == 'z'; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Utf8FromCp1251(std::string_view bytes) { return Utf8FromUtf16(Utf16FromCp1251(bytes)); }

// Windows drops the trailing dots and spaces of a path's last name and one trailing dot of a
// folder's name (Wine 8.0: history\Demo.\symbols.sel is history/Demo/symbols.sel, and a
// folder "..." on the way is ".."; FolderOfLastName refuses that). A pattern keeps its dots, and
// a last name of nothing but dots and spaces stays as it is.
std::string Trimmed(std::string name, bool last) {
    if (name.find_first_of("*?") != std::string::npos) return name;
    if (!last) {
        if (name.back() == '.') name.pop_back();
        return name;
    }
    const std::size_t end = name.find_last_not_of(". ");
    return end == std::string::npos ? name : name.substr(0, end + 1);
}

// A program path taken apart by Windows' rules, before the file system is asked: where it
// starts (names on disk: none for the root, those of the current folder for a relative path) and
// the program's names that follow, "." and ".." already applied to the text.
struct Parsed {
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

std::optional<std::vector<std::string>> CurrentFolderNames() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        ::SetLastError(ErrorFromErrno(error.value()));
        return std::nullopt;
    }
    return NamesOf(current.native(), IsSlash);
}

std::optional<Parsed> Parse(std::string_view path) {
    if (path.size() > kLongestPath) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    if (path.empty() || (HasDrive(path) && !IsLinuxRootDrive(path[0]))) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    if (HasDrive(path)) path.remove_prefix(2);
    Parsed parsed;
    if (path.empty() || !IsSeparator(path.front())) {
        std::optional<std::vector<std::string>> current = CurrentFolderNames();
        if (!current) return std::nullopt;
        parsed.start = std::move(*current);
    }
    for (std::string& name : NamesOf(path, IsSeparator)) {
        if (name == ".") continue;
        if (name != "..") {
            parsed.names.push_back(std::move(name));
        } else if (!parsed.names.empty()) {
            parsed.names.pop_back();
        } else if (!parsed.start.empty()) {
            parsed.start.pop_back();
        }
    }
    for (std::size_t i = 0; i < parsed.names.size(); ++i)
        parsed.names[i] = Trimmed(parsed.names[i], i + 1 == parsed.names.size());
    return parsed;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) path += "/" + name;
    return path.empty() ? "/" : path;
}

// The folder that holds the path's last name, each folder on the way found by NameInFolder.
// Error 123 for a folder name that no name can be, 3 for a folder that is not there.
std::optional<std::string> FolderOfLastName(const Parsed& parsed) {
    std::string folder = Joined(parsed.start);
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
    if (parsed->names.empty()) return Joined(parsed->start);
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
    if (parsed->names.empty() || IsSeparator(programPattern.back())) return SearchPlace{Joined(parsed->start), ""};
    const std::optional<std::string> folder = FolderOfLastName(*parsed);
    if (!folder) return std::nullopt;
    return SearchPlace{*folder, parsed->names.back()};
}

std::string ProgramPath(const std::string& fileSystemPath) {
    std::string path;
    std::size_t begin = 0;
    for (std::size_t slash; (slash = fileSystemPath.find('/', begin)) != std::string::npos; begin = slash + 1)
        path += ProgramName(std::string_view(fileSystemPath).substr(begin, slash - begin)) + "\\";
    path += ProgramName(std::string_view(fileSystemPath).substr(begin));
    if (!fileSystemPath.empty() && fileSystemPath.front() == '/') path.insert(0, "Z:");
    return path;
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

FolderListing ListingOf(const std::string& folder) { return FolderListing(::opendir(folder.c_str())); }

}  // namespace Linux
