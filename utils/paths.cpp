#include "paths.h"

#include <array>

#include "folder_search.h"
#include "platform/sys.h"

namespace Utils {
namespace {

constexpr std::size_t kShortestPath = 2;
// A path may fill all of MAX_PATH, though the system keeps one of its bytes for the zero byte.
constexpr DWORD kLongestPath = MAX_PATH;

bool EndsWithBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }

}  // namespace

bool IsValidPath(const std::string& path) {
    return path.size() >= kShortestPath && path.size() <= kLongestPath;
}

std::string StripTrailingBackslash(const std::string& path) {
    if (IsValidPath(path) && EndsWithBackslash(path)) return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingBackslash(const std::string& path) {
    if (IsValidPath(path) && !EndsWithBackslash(path)) return path + '\\';
    return path;
}

std::string GetFolderPart(const std::string& path) {
    const std::size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

std::string GetLastComponent(const std::string& path) {
    // Searching the stripped path keeps a final backslash on the component it ends.
    const std::size_t backslash = StripTrailingBackslash(path).rfind('\\');
    return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

std::string GetNameNoExtension(const std::string& path) {
    const std::string name = path.substr(GetFolderPart(path).size());
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t backslash = path.rfind('\\');
    if (dot == std::string::npos || (backslash != std::string::npos && backslash > dot)) return {};
    return path.substr(dot + 1);
}

std::string GetCurrentFolder() {
    std::array<char, kLongestPath> buffer{};
    const DWORD length = Sys::GetCurrentDirectoryA(kLongestPath, buffer.data());
    // A folder that does not fit is only reported by the size it would need.
    if (length == 0 || length >= kLongestPath) return {};
    return AddTrailingBackslash(buffer.data());
}

PathKind GetPathKind(const std::string& path) {
    // The program's contract: cleared, though a search that cannot start reports no text here.
    Sys::SetLastError(0);
    WIN32_FIND_DATAA entry{};
    const FolderSearch search(Sys::FindFirstFileA(StripTrailingBackslash(path).c_str(), &entry));
    if (!search.Started()) return PathKind::Absent;
    return IsFolder(entry) ? PathKind::Folder : PathKind::File;
}

}  // namespace Utils
