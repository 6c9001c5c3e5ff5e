/*
 * Asks the running system for its message texts and provokes real failures by trying the search or
 * the open, so that an expected text rests on the code this machine gives.
 */
#include "platform_texts.h"

#include <array>

namespace Testing {

std::string SystemMessage(DWORD code) {
    std::array<char, 260> message{};
    Sys::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                        message.data(), static_cast<DWORD>(message.size()));
    return message.data();
}

DWORD SearchError(const std::string& pattern) {
    WIN32_FIND_DATAA entry{};
    // Cleared first, so that an older call's error cannot be taken for this one's.
    Sys::SetLastError(0);
    const HANDLE search = Sys::FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return Sys::GetLastError();
    Sys::FindClose(search);
    return 0;
}

DWORD OpenError(const std::string& path) {
    Sys::SetLastError(0);
    const HANDLE file = Sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Sys::GetLastError();
    Sys::CloseHandle(file);
    return 0;
}

}  // namespace Testing
