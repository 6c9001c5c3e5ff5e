#include "main_files.h"

#include <cstring>

#include "error_text.h"
#include "folder_search.h"
#include "paths.h"
#include "platform/sys.h"

namespace Utils::MainFiles {
namespace {

std::string NoSearchText(std::uint32_t error) {
    return FailureText("Ошибка в методе \"Utils::MainFiles::GetList()\".",
                       {"Не получен системный дескриптор поиска.", ""}, error);
}

// A search on a name without wildcards finds just the object named, never what it holds.
bool ListsContents(const std::string& pattern) {
    return GetLastComponent(pattern).find_first_of("*?") != std::string::npos;
}

// The folder's own entry and its parent's are recognised by name, not by position: a drive root
// has neither, and passing over its first two entries would lose two real folders.
bool IsSelfOrParent(const FolderEntry& entry) {
    return std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0;
}

void CollectFolders(const FolderSearch& search, FolderEntry& entry, FolderList& list) {
    do {
        if (IsFolder(entry) && !IsSelfOrParent(entry)) list.push_back(entry);
    } while (Sys::FindNextFileA(search.Get(), &entry));  // a failed continuation ends it quietly
}

}  // namespace

std::uint32_t GetList(const std::string& pattern, FolderList& list) {
    list.clear();
    const std::string searched = StripTrailingBackslash(pattern);
    Sys::SetLastError(0);  // the program's contract: cleared right before the search starts
    FolderEntry entry{};
    const FolderSearch search(Sys::FindFirstFileA(searched.c_str(), &entry));
    if (!search.Started()) throw NoSearchText(Sys::GetLastError());
    if (ListsContents(searched)) CollectFolders(search, entry, list);
    return static_cast<std::uint32_t>(list.size());
}

}  // namespace Utils::MainFiles
