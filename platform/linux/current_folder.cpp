#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "errors.h"
#include "path_map.h"
#include "win32_api.h"

// The current folder as Wine shows it to a Windows program: Z: and the absolute path.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        ::SetLastError(Linux::ErrorFromErrno(error.value()));
        return 0;
    }
    const std::string path = Linux::ProgramPath(current.string());
    const auto length = static_cast<DWORD>(path.size());
    // Too small a buffer gets nothing; the answer is the size needed, its zero included.
    if (!buffer || length >= size) return length + 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}
