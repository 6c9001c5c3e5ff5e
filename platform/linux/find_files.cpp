// Folder search. The listing is taken whole when the search starts, so a search is a snapshot
// that later changes to the folder do not disturb, and its order is reproducible: "." and ".."
// first, as Windows yields them, then the names in byte order.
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
#include "file_times.h"
#include "path_map.h"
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

// '*' matches any run of bytes and '?' any one byte; a later '*' retries from the last one.
bool Matches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// A name longer than this does not fit cFileName with its terminating zero.
constexpr std::size_t longestName = MAX_PATH - 1;

DWORD AttributesOf(const struct stat& status, std::string_view name) {
    DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // Dot files are hidden, as Wine shows them.
    if (name.front() == '.' && !IsDotEntry(name)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

WIN32_FIND_DATAA EntryOf(const struct stat& status, std::string_view name) {
    WIN32_FIND_DATAA entry{};
    entry.dwFileAttributes = AttributesOf(status, name);
    entry.ftCreationTime = Linux::FileTimeOf(status.st_ctim);
    entry.ftLastAccessTime = Linux::FileTimeOf(status.st_atim);
    entry.ftLastWriteTime = Linux::FileTimeOf(status.st_mtim);
    if (!S_ISDIR(status.st_mode)) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        entry.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    std::memcpy(entry.cFileName, name.data(), name.size());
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

bool ListedBefore(const std::string& left, const std::string& right) {
    const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    if (rank(left) != rank(right)) return rank(left) < rank(right);
    return left < right;  // char_traits<char> compares as unsigned bytes
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// The names in the folder that match; a drive root has no "." and "..", so the root has none.
std::optional<std::vector<std::string>> MatchingNames(const std::string& folder, std::string_view pattern) {
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
    if (!listing) {
        const int error = errno;
        ::SetLastError(error == ENOTDIR ? ERROR_DIRECTORY : Linux::ErrorFromErrno(error));
        return std::nullopt;
    }
    const bool atRoot = IsFileSystemRoot(folder);
    std::vector<std::string> names;
    while (const dirent* found = ::readdir(listing.get())) {
        const std::string_view name = found->d_name;
        if (name.size() > longestName || (atRoot && IsDotEntry(name)) || !Matches(pattern, name)) continue;
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<Entries> ListFolder(const std::string& folder, std::string_view pattern) {
    const std::optional<std::vector<std::string>> names = MatchingNames(folder, pattern);
    if (!names) return std::nullopt;
    Entries entries;
    for (const std::string& name : *names) {
        struct stat status {};
        if (StatusOf(Child(folder, name), status)) entries.push_back(EntryOf(status, name));
    }
    return entries;
}

std::optional<Entries> FindOne(const std::string& path, std::string_view name) {
    struct stat status {};
    if (name.size() > longestName) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    if (::stat(path.c_str(), &status) != 0) {
        Linux::SetLastErrorFromErrno(path);
        return std::nullopt;
    }
    return Entries{EntryOf(status, name)};
}

HANDLE FailSearch(DWORD code) {
    ::SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    const std::optional<std::string> path = Linux::FileSystemPath(pattern ? pattern : "");
    if (!path) return FailSearch(ERROR_PATH_NOT_FOUND);
    const std::string folder = Linux::FolderOf(*path);
    const std::string name = Linux::NameOf(*path);
    // A pattern ending in a separator names no entry (as on Windows: the folder's own entry is
    // found by its name, not by a trailing backslash).
    if (name.empty()) return FailSearch(ERROR_FILE_NOT_FOUND);
    std::optional<Entries> entries = HasWildcard(name) ? ListFolder(folder, name) : FindOne(*path, name);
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
