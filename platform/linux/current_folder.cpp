#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "errors.h"
#include "short_names.h"
#include "transcode.h"
#include "win32_api.h"

namespace {

// A Windows current folder leaves room for a backslash and a name of one character within
// MAX_PATH. Wine 8.0: a program cannot start in a longer one and starts in the Windows folder.
constexpr std::size_t kLongestCurrentFolder = MAX_PATH - 2;
constexpr const char* kWindowsFolder = "C:\\windows";

// Whether Windows could open a folder of this name on the way to the current folder: it takes a
// backslash for a separator and drops a final dot, and a final space of the last name.
bool WindowsCanName(std::string_view name, bool last) {
    return name.find('\\') == std::string_view::npos && !name.ends_with('.') && !(last && name.ends_with(' '));
}

// The Windows form of the current folder that the Windows program gets under Wine 8.0: Z: and the
// names in code page 1251, a name the code page cannot spell by its short name (short_names.h);
// nothing when Wine cannot name a folder on the way and so cannot start the program there.
std::optional<std::string> WindowsFormOf(const std::string& fileSystemPath) {
    std::string path = "Z:";
    std::size_t begin = 1;
    while (begin <= fileSystemPath.size()) {
        std::size_t end = fileSystemPath.find('/', begin);
        if (end == std::string::npos) end = fileSystemPath.size();
        const std::string_view name = std::string_view(fileSystemPath).substr(begin, end - begin);
        if (!WindowsCanName(name, end == fileSystemPath.size())) return std::nullopt;
        path += "\\" + Linux::NarrowName(Linux::Utf16FromUtf8(name));
        begin = end + 1;
    }
    return path;
}

}  // namespace

// The current folder as Wine 8.0 shows it to a Windows program.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        ::SetLastError(Linux::ErrorFromErrno(error.value()));
        return 0;
    }
    std::string path = WindowsFormOf(current.string()).value_or(kWindowsFolder);
    if (path.size() > kLongestCurrentFolder) path = kWindowsFolder;
    const auto length = static_cast<DWORD>(path.size());
    // Too small a buffer gets nothing; the answer is the size needed, its zero included.
    if (!buffer || length >= size) return length + 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}
