#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "errors.h"
#include "path_map.h"
#include "win32_api.h"

namespace {

// A Windows current folder leaves room for a backslash and a name of one character within
// MAX_PATH. Wine 8.0: a program cannot start in a longer one and starts in the Windows folder.
constexpr std::size_t kLongestCurrentFolder = MAX_PATH - 2;
constexpr const char* kWindowsFolder = "C:\\windows";

}  // namespace

// The current folder as a Windows program sees it. Wine 8.0: Z: and the absolute path.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        ::SetLastError(Linux::ErrorFromErrno(error.value()));
        return 0;
    }
    std::string path = Linux::ProgramPath(current.string());
    if (path.size() > kLongestCurrentFolder) path = kWindowsFolder;
    const auto length = static_cast<DWORD>(path.size());
    // Too small a buffer gets nothing; the answer is the size needed, its zero included.
    if (!buffer || length >= size) return length + 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}
