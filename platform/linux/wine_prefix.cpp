#include "wine_prefix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "path_map.h"

namespace Linux {
namespace {

bool IsFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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

// Where Wine keeps a user's roaming application data, below the prefix's drive_c/users/<name>.
constexpr char kApplicationDataBelowUser[] = "AppData/Roaming";

// The users' folders of a prefix, by name, so that every run finds the terminals in one order.
std::vector<std::string> UserFolders(const std::string& prefix) {
    const std::string users = Child(prefix, "drive_c/users");
    std::vector<std::string> names;
    if (const FolderListing listing = ListingOf(users)) {
        while (const dirent* entry = ::readdir(listing.get()))
            if (!IsDotName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = Child(users, name);
    return names;
}

}  // namespace

bool HasDriveLetter(std::string_view windowsPath) {
    return windowsPath.size() >= 2 && windowsPath[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(windowsPath[0]));
}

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
    const std::optional<std::string> folder = DriveFolder(prefix, windowsPath[0]);
    if (!folder) return std::nullopt;
    // The names from the drive's root, which the drive's folder already ends when it is / (Z:).
    std::string names(windowsPath.substr(2));
    std::replace(names.begin(), names.end(), '\\', '/');
    names.erase(0, names.find_first_not_of('/'));
    return names.empty() ? *folder : Child(*folder, names);
}

std::vector<std::string> ApplicationDataFoldersIn(const std::string& prefix) {
    std::vector<std::string> folders;
    for (const std::string& user : UserFolders(prefix)) {
        std::string folder = Child(user, kApplicationDataBelowUser);
        if (IsFolder(folder)) folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace Linux
