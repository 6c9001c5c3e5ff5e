// Folder search. The listing is taken whole when the search starts, so a search is a snapshot
// that later changes to the folder do not disturb. Wine 8.0 gives the order: "." and ".." first,
// as Windows yields them, then the names without regard to letter case (file_names.h). Names
// reach the program in code page 1251 (path_map.h).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_names.h"
#include "file_times.h"
#include "path_errors.h"
#include "path_map.h"
#include "short_names.h"
#include "transcode.h"
#include "win32_api.h"

namespace {

using Entries = std::vector<WIN32_FIND_DATAA>;

struct Search {
    Entries entries;
    std::size_t next = 0;
};

std::mutex searchesLock;

std::set<Search*>& Searches() {
    static std::set<Search*> searches;
    return searches;
}

HANDLE AddSearch(std::unique_ptr<Search> search) {
    const std::lock_guard<std::mutex> guard(searchesLock);
    Search* added = search.release();
    Searches().insert(added);
    return added;
}

// The search behind a handle; null for a handle that no search of ours has.
Search* FindSearch(HANDLE handle) {
    const std::lock_guard<std::mutex> guard(searchesLock);
    const auto found = Searches().find(static_cast<Search*>(handle));
    return found == Searches().end() ? nullptr : *found;
}

std::unique_ptr<Search> RemoveSearch(HANDLE handle) {
    const std::lock_guard<std::mutex> guard(searchesLock);
    const auto found = Searches().find(static_cast<Search*>(handle));
    if (found == Searches().end()) return nullptr;
    std::unique_ptr<Search> search(*found);
    Searches().erase(found);
    return search;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

DWORD AttributesOf(const struct stat& status, std::string_view name) {
    DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // Wine 8.0: dot files are hidden.
    if (name.front() == '.' && !Linux::IsDotName(name)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

WIN32_FIND_DATAA EntryOf(const struct stat& status, const std::string& name) {
    WIN32_FIND_DATAA entry{};
    entry.dwFileAttributes = AttributesOf(status, name);
    entry.ftCreationTime = Linux::FileTimeOf(status.st_ctim);
    entry.ftLastAccessTime = Linux::FileTimeOf(status.st_atim);
    entry.ftLastWriteTime = Linux::FileTimeOf(status.st_mtim);
    if (!S_ISDIR(status.st_mode)) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        entry.nFileSizeHigh = Linux::HighPart(size);
        entry.nFileSizeLow = Linux::LowPart(size);
    }
    const std::string shown = Linux::ProgramName(name);
    std::memcpy(entry.cFileName, shown.data(), std::min<std::size_t>(shown.size(), MAX_PATH - 1));
    const std::string shortName = Linux::Cp1251FromUtf16(Linux::ShortNameOf(Linux::Utf16FromUtf8(name)));
    std::memcpy(entry.cAlternateFileName, shortName.data(), shortName.size());
    return entry;
}

// A link whose target is gone is still listed, as the link itself.
bool StatusOf(const std::string& path, struct stat& status) {
    return ::stat(path.c_str(), &status) == 0 || ::lstat(path.c_str(), &status) == 0;
}

bool IsFileSystemRoot(const std::string& folder) {
    struct stat self {};
    struct stat root {};
    return ::stat(folder.c_str(), &self) == 0 && ::stat("/", &root) == 0 && self.st_dev == root.st_dev &&
           self.st_ino == root.st_ino;
}

// A name on disk with its UTF-16 form, by which it is matched and ordered.
struct Listed {
    std::string name;
    std::u16string text;
};

bool EntryBefore(const Listed& left, const Listed& right) {
    const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    if (rank(left.name) != rank(right.name)) return rank(left.name) < rank(right.name);
    return Linux::ListedBefore(left.text, right.text);
}

// The names in the folder that match; a drive root has no "." and "..", so the root has none.
std::optional<std::vector<Listed>> MatchingNames(const std::string& folder, const std::string& pattern) {
    const Linux::FolderListing listing = Linux::ListingOf(folder);
    if (!listing) {
        const int error = errno;
        ::SetLastError(error == ENOTDIR ? ERROR_DIRECTORY : Linux::ErrorFromErrno(error));
        return std::nullopt;
    }
    const bool atRoot = IsFileSystemRoot(folder);
    const std::u16string wanted = Linux::Utf16FromCp1251(pattern);
    std::vector<Listed> names;
    while (const dirent* found = ::readdir(listing.get())) {
        Listed name{found->d_name, Linux::Utf16FromUtf8(found->d_name)};
        if ((atRoot && Linux::IsDotName(name.name)) || !Linux::MatchesPattern(wanted, name.text)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), EntryBefore);
    return names;
}

std::optional<Entries> ListFolder(const std::string& folder, const std::string& pattern) {
    const std::optional<std::vector<Listed>> names = MatchingNames(folder, pattern);
    if (!names) return std::nullopt;
    Entries entries;
    for (const Listed& listed : *names) {
        struct stat status {};
        if (StatusOf(Linux::Child(folder, listed.name), status)) entries.push_back(EntryOf(status, listed.name));
    }
    return entries;
}

// Without wildcards a search finds one entry, as NameInFolder finds it; characters that no name
// holds match none.
std::optional<Entries> FindOne(const std::string& folder, const std::string& programName) {
    const std::optional<std::string> name =
        Linux::HasCharacterNoNameHolds(programName) ? std::nullopt : Linux::NameInFolder(folder, programName);
    if (!name) {
        ::SetLastError(Linux::MissingEntryError(Linux::Child(folder, programName)));
        return std::nullopt;
    }
    const std::string path = Linux::Child(folder, *name);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        Linux::SetLastErrorFromErrno(path);
        return std::nullopt;
    }
    return Entries{EntryOf(status, *name)};
}

HANDLE FailSearch(DWORD code) {
    ::SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    const std::optional<Linux::SearchPlace> place = Linux::SearchPlaceOf(pattern ? pattern : "");
    if (!place) return INVALID_HANDLE_VALUE;
    if (place->pattern.empty()) return FailSearch(ERROR_FILE_NOT_FOUND);
    std::optional<Entries> entries =
        HasWildcard(place->pattern) ? ListFolder(place->folder, place->pattern) : FindOne(place->folder, place->pattern);
    if (!entries) return INVALID_HANDLE_VALUE;
    if (entries->empty()) return FailSearch(ERROR_FILE_NOT_FOUND);
    auto search = std::make_unique<Search>(Search{std::move(*entries), 1});
    *entry = search->entries.front();
    return AddSearch(std::move(search));
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA entry) {
    Search* search = FindSearch(handle);
    if (!search) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next == search->entries.size()) {
        ::SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (!RemoveSearch(handle)) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
