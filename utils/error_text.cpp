#include "error_text.h"

#include <array>
#include <cstring>

#include "platform/sys.h"

namespace Utils {
namespace {

constexpr DWORD kMessageBufferSize = 260;

// The system's own text for code, up to its first zero byte; empty when it has none.
std::string SystemMessage(std::uint32_t code) {
    std::array<char, kMessageBufferSize> buffer{};
    Sys::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                        buffer.data(), kMessageBufferSize);
    // A text that filled the buffer to its last byte has no zero of its own.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
    return "\nLast Error " + std::to_string(code) + ".\n" + SystemMessage(code) + "\n";
}

std::string LastErrorText() { return SystemErrorText(Sys::GetLastError()); }

std::string FailureText(std::string_view heading, std::initializer_list<std::string_view> lines,
                        std::uint32_t error) {
    std::string text = "\n";
    text += heading;
    for (const std::string_view line : lines) {
        text += "\n";
        text += line;
    }
    return text + SystemErrorText(error);
}

}  // namespace Utils
