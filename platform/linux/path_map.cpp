#include "path_map.h"

#include <algorithm>

namespace Linux {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':' && IsLetter(path[0]); }

bool IsLinuxRootDrive(char letter) { return letter == 'Z' || letter == 'z'; }

}  // namespace

std::optional<std::string> FileSystemPath(const std::string& programPath) {
    if (programPath.empty()) return std::nullopt;
    std::string path = programPath;
    if (HasDrive(path)) {
        if (!IsLinuxRootDrive(path[0])) return std::nullopt;
        path = path.size() > 2 ? path.substr(2) : std::string("/");
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ProgramPath(const std::string& fileSystemPath) {
    std::string path = fileSystemPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (!path.empty() && path.front() == '\\') path.insert(0, "Z:");
    return path;
}

std::string FolderOf(const std::string& fileSystemPath) {
    const std::size_t slash = fileSystemPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return fileSystemPath.substr(0, slash);
}

std::string NameOf(const std::string& fileSystemPath) {
    const std::size_t slash = fileSystemPath.find_last_of('/');
    return slash == std::string::npos ? fileSystemPath : fileSystemPath.substr(slash + 1);
}

}  // namespace Linux
