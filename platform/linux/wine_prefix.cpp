#include "wine_prefix.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "path_map.h"

namespace Linux {
namespace {

bool IsFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// Wine 8.0: the links are named in lower case (dosdevices/c:).
std::optional<std::string> DriveFolder(const std::string& prefix, char letter) {
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::canonical(Child(prefix, "dosdevices/" + std::string(1, drive) + ":"), error);
    if (!error) return target.string();
    if (drive == 'c' && IsFolder(Child(prefix, "drive_c"))) return Child(prefix, "drive_c");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PrefixHolding(const std::string& fileSystemPath) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(fileSystemPath, error);
    if (error) return std::nullopt;
    for (;;) {
        if (IsFolder((folder / "drive_c").string())) return folder.string();
        if (!folder.has_relative_path()) return std::nullopt;
        folder = folder.parent_path();
    }
}

std::optional<std::string> DrivePathInPrefix(const std::string& prefix, std::string_view windowsPath) {
    if (!HasDriveLetter(windowsPath)) return std::nullopt;
    std::optional<std::string> path = DriveFolder(prefix, windowsPath[0]);
    if (!path) return std::nullopt;
    for (char c : windowsPath.substr(2)) *path += c == '\\' ? '/' : c;
    return path;
}

}  // namespace Linux
