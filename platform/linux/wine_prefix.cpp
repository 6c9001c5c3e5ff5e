#include "wine_prefix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "path_map.h"

namespace Linux {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* const value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

char LowerCase(char letter) { return static_cast<char>(std::tolower(static_cast<unsigned char>(letter))); }

// Wine 8.0: the links are named in lower case (dosdevices/c:); a link named C: is no drive.
std::string DriveLink(const std::string& prefix, char drive) { return Child(prefix, "dosdevices/" + std::string(1, drive) + ":"); }

// Wine 8.0 makes the links c: (to drive_c) and z: (to /) in every prefix; a prefix laid out
// without them, or no prefix at all, still has those drives.
std::optional<std::string> UnlinkedDriveFolder(const std::optional<std::string>& prefix, char drive) {
    if (drive == 'z') return "/";
    if (drive == 'c' && prefix) return Child(*prefix, "drive_c");
    return std::nullopt;
}

// The path that leads to a drive's folder: its link when the prefix has one, whatever it leads to.
std::optional<std::string> DrivePath(const std::optional<std::string>& prefix, char drive) {
    if (prefix) {
        std::string link = DriveLink(*prefix, drive);
        struct stat status;
        if (::lstat(link.c_str(), &status) == 0) return link;
    }
    return UnlinkedDriveFolder(prefix, drive);
}

// The drives a prefix has links for, by one listing of its dosdevices folder.
std::string LinkedDrives(const std::optional<std::string>& prefix) {
    std::string drives;
    if (!prefix) return drives;
    if (const FolderListing listing = ListingOf(Child(*prefix, "dosdevices"))) {
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string_view name = entry->d_name;
            if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z') drives += name[0];
        }
    }
    return drives;
}

// A drive's letter and the folder it leads to, as the file system knows that folder.
struct DriveIdentity {
    char letter;
    dev_t device;
    ino_t inode;
};

std::vector<DriveIdentity> DriveIdentities(const std::optional<std::string>& prefix) {
    const std::string linked = LinkedDrives(prefix);
    std::vector<DriveIdentity> drives;
    for (char drive = 'a'; drive <= 'z'; ++drive) {
        const std::optional<std::string> path = linked.find(drive) != std::string::npos
                                                    ? std::optional<std::string>(DriveLink(*prefix, drive))
                                                    : UnlinkedDriveFolder(prefix, drive);
        struct stat status;
        if (path && ::stat(path->c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            drives.push_back({static_cast<char>(std::toupper(drive)), status.st_dev, status.st_ino});
    }
    return drives;
}

std::optional<OnDrive> HoldingDrive(const std::vector<DriveIdentity>& drives, const std::string& fileSystemPath) {
    if (!fileSystemPath.starts_with('/')) return std::nullopt;
    // From the whole path up to the root, so that the deepest drive's folder is met first.
    std::size_t length = fileSystemPath.size();
    for (;;) {
        const std::string folder = length == 0 ? "/" : fileSystemPath.substr(0, length);
        struct stat status;
        if (::stat(folder.c_str(), &status) == 0) {
            for (const DriveIdentity& drive : drives) {
                if (drive.device == status.st_dev && drive.inode == status.st_ino) return OnDrive{drive.letter, length};
            }
        }
        if (length == 0) return std::nullopt;
        length = fileSystemPath.rfind('/', length - 1);
    }
}

std::optional<std::string> FolderOfDrive(const std::optional<std::string>& prefix, char drive) {
    const std::optional<std::string> path = DrivePath(prefix, drive);
    if (!path) return std::nullopt;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(*path, error);
    if (error || !IsFolder(folder.string())) return std::nullopt;
    return folder.string();
}

// The program's prefix and its drives as last found, and what they were found for.
struct ProgramDrives {
    std::string foundFor;  // the current folder, WINEPREFIX and HOME
    std::optional<timespec> linksChanged;
    std::optional<std::string> prefix;
    std::vector<DriveIdentity> identities;
    std::optional<std::string> folders['z' - 'a' + 1];
};

std::mutex programDrivesLock;

std::optional<std::string> PrefixFor(const std::string& currentFolder) {
    if (!currentFolder.empty()) {
        if (std::optional<std::string> holding = PrefixHolding(currentFolder)) return holding;
    }
    std::optional<std::string> named = PrefixNamedBy(Variable("WINEPREFIX"), Variable("HOME"));
    return named && IsFolder(*named) ? named : std::nullopt;
}

std::optional<timespec> LinksChanged(const std::optional<std::string>& prefix) {
    struct stat status;
    if (!prefix || ::stat(Child(*prefix, "dosdevices").c_str(), &status) != 0) return std::nullopt;
    return status.st_mtim;
}

bool SameTime(const std::optional<timespec>& left, const std::optional<timespec>& right) {
    if (!left || !right) return !left && !right;
    return left->tv_sec == right->tv_sec && left->tv_nsec == right->tv_nsec;
}

// Under programDrivesLock: the drives, found again when what they were found for has changed.
ProgramDrives& CurrentProgramDrives() {
    static ProgramDrives drives;
    std::error_code error;
    const std::string currentFolder = std::filesystem::current_path(error).string();
    const std::string foundFor = currentFolder + '\0' + Variable("WINEPREFIX").value_or("") + '\0' +
                                 Variable("HOME").value_or("");
    if (foundFor != drives.foundFor) {
        std::optional<std::string> prefix = PrefixFor(currentFolder);
        drives = ProgramDrives{.foundFor = foundFor,
                               .linksChanged = LinksChanged(prefix),
                               .prefix = prefix,
                               .identities = DriveIdentities(prefix),
                               .folders = {}};
    } else if (const std::optional<timespec> changed = LinksChanged(drives.prefix); !SameTime(changed, drives.linksChanged)) {
        drives.linksChanged = changed;
        drives.identities = DriveIdentities(drives.prefix);
        for (std::optional<std::string>& folder : drives.folders) folder.reset();
    }
    return drives;
}

// Where Wine keeps a user's roaming application data, below the prefix's drive_c/users/<name>.
constexpr char kApplicationDataBelowUser[] = "AppData/Roaming";

// The users' folders of a prefix, by name, so that every run finds the terminals in one order.
std::vector<std::string> UserFolders(const std::string& prefix) {
    return SortedEntriesOf(Child(prefix, "drive_c/users")).value_or(std::vector<std::string>{});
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

std::optional<std::string> PrefixNamedBy(const std::optional<std::string>& winePrefix,
                                         const std::optional<std::string>& home) {
    std::optional<std::string> prefix = winePrefix;
    if (!prefix && home) prefix = Child(*home, ".wine");
    if (!prefix || !prefix->starts_with('/')) return std::nullopt;
    return prefix;
}

std::optional<std::string> ProgramPrefix() {
    const std::lock_guard<std::mutex> guard(programDrivesLock);
    return CurrentProgramDrives().prefix;
}

std::optional<std::string> ProgramDriveFolder(char letter) {
    const char drive = LowerCase(letter);
    if (drive < 'a' || drive > 'z') return std::nullopt;
    const std::lock_guard<std::mutex> guard(programDrivesLock);
    ProgramDrives& drives = CurrentProgramDrives();
    std::optional<std::string>& folder = drives.folders[drive - 'a'];
    if (!folder) folder = FolderOfDrive(drives.prefix, drive);
    return folder;
}

std::optional<std::string> DrivePathInPrefix(const std::string& prefix, std::string_view windowsPath) {
    if (!HasDriveLetter(windowsPath)) return std::nullopt;
    const std::optional<std::string> folder = FolderOfDrive(prefix, LowerCase(windowsPath[0]));
    if (!folder) return std::nullopt;
    // The names from the drive's root, which the drive's folder already ends when it is / (Z:).
    std::string names(windowsPath.substr(2));
    std::replace(names.begin(), names.end(), '\\', '/');
    names.erase(0, names.find_first_not_of('/'));
    return names.empty() ? *folder : Child(*folder, names);
}

std::optional<OnDrive> ProgramDriveHolding(const std::string& fileSystemPath) {
    std::vector<DriveIdentity> identities;
    {
        const std::lock_guard<std::mutex> guard(programDrivesLock);
        identities = CurrentProgramDrives().identities;
    }
    return HoldingDrive(identities, fileSystemPath);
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
