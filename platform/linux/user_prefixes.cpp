#include "user_prefixes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "path_map.h"

namespace Linux {
namespace {

// Where a prefix may be, one line each, as the manual page and docs/linux-and-wine.md list them.
struct PrefixPlace {
    const char* variable;  // the environment variable that names it (WINEPREFIX) or the folder it is below (HOME)
    const char* below;     // the path below that folder; empty for the folder itself
    bool eachSubFolder;    // a prefix manager's folder: each of its sub-folders may be a prefix
};

constexpr PrefixPlace kPrefixPlaces[] = {
    {"WINEPREFIX", "", false},                                             // Wine's own variable
    {"HOME", ".wine", false},                                              // Wine's default prefix
    {"HOME", ".local/share/wineprefixes", true},                          // winetricks
    {"HOME", ".local/share/bottles/bottles", true},                       // Bottles
    {"HOME", ".var/app/com.usebottles.bottles/data/bottles/bottles", true},  // Bottles from Flathub
    {"HOME", ".PlayOnLinux/wineprefix", true},                            // PlayOnLinux
    {"HOME", "Games", true},                                              // Lutris
};

// A folder that is not there, or is a file, holds no prefix; anything else that keeps it from
// being listed is told.
bool Missing(int error) { return error == ENOENT || error == ENOTDIR; }

// The sub-folders of a prefix manager's folder, by name, so that every run finds them in one order.
std::vector<std::string> SubFoldersByName(const std::string& folder, PrefixSearch& search) {
    std::optional<std::vector<std::string>> entries = SortedEntriesOf(folder);
    if (!entries && !Missing(errno)) search.unread.push_back({folder, errno});
    return std::move(entries).value_or(std::vector<std::string>{});
}

// A folder is a prefix when it holds drive_c; one whose drive_c cannot be read (its users folder
// cannot be listed, for any reason but its absence) is told, since its terminals cannot be found.
void TakeIfPrefix(const std::string& folder, PrefixSearch& search) {
    const std::string driveC = Child(folder, "drive_c");
    if (!IsFolder(driveC)) return;
    std::error_code error;
    const std::string canonical = std::filesystem::canonical(folder, error).string();
    const auto same = [&](const std::string& found) { return std::filesystem::equivalent(found, canonical, error); };
    if (std::any_of(search.prefixes.begin(), search.prefixes.end(), same)) return;
    if (!ListingOf(Child(driveC, "users")) && errno != ENOENT) {
        search.unread.push_back({driveC, errno});
        return;
    }
    search.prefixes.push_back(folder);
}

}  // namespace

PrefixSearch FindUserPrefixes() {
    PrefixSearch search;
    for (const PrefixPlace& place : kPrefixPlaces) {
        const char* const base = std::getenv(place.variable);
        if (!base || !*base) continue;
        const std::string folder = *place.below ? Child(base, place.below) : std::string(base);
        search.places.push_back(place.eachSubFolder ? Child(folder, "*") : folder);
        if (!place.eachSubFolder) {
            TakeIfPrefix(folder, search);
            continue;
        }
        for (const std::string& candidate : SubFoldersByName(folder, search)) TakeIfPrefix(candidate, search);
    }
    return search;
}

}  // namespace Linux
