// The process's environment, as a Windows program reads it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "transcode.h"
#include "win32_api.h"

// Too small a buffer gets nothing; the answer is the size needed, its zero included.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    const char* const value = name ? std::getenv(name) : nullptr;
    if (!value) {
        ::SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string text = Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(value));
    const auto length = static_cast<DWORD>(text.size());
    if (!buffer || length >= size) return length + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}
