#include "current_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "errors.h"
#include "file_names.h"
#include "path_map.h"
#include "short_names.h"
#include "transcode.h"
#include "win32_api.h"
#include "wine_prefix.h"

namespace Linux {
namespace {

// A Windows current folder leaves room for a backslash and a name of one character within
// MAX_PATH. Wine 8.0: a program cannot start in a longer one and starts in the Windows folder.
constexpr std::size_t kLongestCurrentFolder = MAX_PATH - 2;

CurrentFolder WindowsFolder() {
    return {.programPath = "C:\\windows", .driveFolder = ProgramDriveFolder('C'), .names = {"windows"}};
}

// The folder that the collapsed names lead to from the drive's folder, each found as a Windows
// path finds it; a name that the collapse left as it was is the folder on the way itself.
std::optional<std::vector<std::string>> NamesFound(const std::string& driveFolder, const std::vector<std::string>& onDisk,
                                                   const std::vector<std::string>& collapsed) {
    std::vector<std::string> found;
    std::string folder = driveFolder;
    for (std::size_t i = 0; i < collapsed.size(); ++i) {
        const std::u16string name = Utf16FromUtf8(collapsed[i]);
        if (IsDotName(collapsed[i]) || HasCharacterNoNameHolds(name)) return std::nullopt;
        const std::optional<std::string> entry =
            collapsed[i] == onDisk[i] ? std::optional<std::string>(onDisk[i]) : EntryInFolder(folder, name);
        if (!entry) return std::nullopt;
        folder = Child(folder, *entry);
        found.push_back(*entry);
    }
    if (!IsFolder(folder)) return std::nullopt;
    return found;
}

// The Windows form of each name: in code page 1251, a name the code page cannot spell by its
// short name (short_names.h); a full-width slash is a slash there, and "．．" is "..": unlike the
// names a search lists, nothing is kept from being taken apart.
std::string ShownPath(char letter, const std::vector<std::string>& names) {
    std::string path = std::string(1, letter) + ":";
    for (const std::string& name : names) path += "\\" + NarrowName(Utf16FromUtf8(name));
    return names.empty() ? path + "\\" : path;
}

}  // namespace

std::optional<CurrentFolder> TheCurrentFolder() {
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    if (error) {
        ::SetLastError(ErrorFromErrno(error.value()));
        return std::nullopt;
    }
    const NamesOnDrive onDrive = NamesOnDriveOf(current);
    const std::optional<std::string> driveFolder = ProgramDriveFolder(onDrive.letter);
    // A backslash in a Linux name would part it into other names, which the layer never does.
    const auto holdsBackslash = [](const std::string& name) { return name.find('\\') != std::string::npos; };
    if (!driveFolder || std::any_of(onDrive.names.begin(), onDrive.names.end(), holdsBackslash)) return WindowsFolder();
    const std::vector<std::string> collapsed = Collapsed(onDrive.names);
    const std::optional<std::vector<std::string>> found = NamesFound(*driveFolder, onDrive.names, collapsed);
    if (!found) return WindowsFolder();
    std::string shown = ShownPath(onDrive.letter, collapsed);
    if (shown.size() > kLongestCurrentFolder) return WindowsFolder();
    return CurrentFolder{.programPath = std::move(shown), .driveFolder = driveFolder, .names = *found};
}

}  // namespace Linux

// The current folder as Wine 8.0 shows it to a Windows program.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    const std::optional<Linux::CurrentFolder> current = Linux::TheCurrentFolder();
    if (!current) return 0;
    const std::string& path = current->programPath;
    const auto length = static_cast<DWORD>(path.size());
    // Too small a buffer gets nothing; the answer is the size needed, its zero included.
    if (!buffer || length >= size) return length + 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}
