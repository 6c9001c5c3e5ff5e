#include "origin_file.h"

#include <cstdint>
#include <vector>

#include "platform/sys.h"
#include "system_handle.h"

namespace {

// A path of MAX_PATH characters in UTF-16 with its byte order mark and a line end, with room to
// spare; a larger file is no origin.txt.
constexpr DWORD kLargestOriginFile = 4096;

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::u16string Utf16LittleEndian(std::string_view bytes) {
    std::u16string text;
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[index]) |
                                             static_cast<unsigned char>(bytes[index + 1]) << 8));
    return text;
}

// Without a mark, UTF-16LE shows in its first character: a path begins with a character below
// U+0100 (a drive letter, a backslash), whose second byte is 0.
bool LooksLikeUtf16(std::string_view bytes) {
    return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] != '\0' && bytes[1] == '\0';
}

// The number of bytes after a UTF-8 lead byte, or -1 for a byte that leads no character.
int FollowingBytes(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The UTF-16 of well-formed UTF-8; nothing when the bytes are not UTF-8, as code page 1251 text
// with letters above 0x7F never is.
std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes) {
    std::u16string text;
    for (std::size_t index = 0; index < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        const int following = FollowingBytes(lead);
        if (following < 0 || index + static_cast<std::size_t>(following) >= bytes.size())
            return std::nullopt;
        std::uint32_t code = following == 0 ? lead : lead & (0x3Fu >> following);
        for (int next = 1; next <= following; ++next) {
            const auto byte = static_cast<unsigned char>(bytes[index + static_cast<std::size_t>(next)]);
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (byte & 0x3Fu);
        }
        constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[following] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        index += static_cast<std::size_t>(following) + 1;
    }
    return text;
}

// The file's text in the program's code page.
std::string ProgramTextOf(std::string_view bytes) {
    if (bytes.starts_with(kUtf16Mark)) return Sys::ProgramText(Utf16LittleEndian(bytes.substr(kUtf16Mark.size())));
    if (LooksLikeUtf16(bytes)) return Sys::ProgramText(Utf16LittleEndian(bytes));
    const bool marked = bytes.starts_with(kUtf8Mark);
    if (marked) bytes.remove_prefix(kUtf8Mark.size());
    const std::optional<std::u16string> utf8 = Utf16FromUtf8(bytes);
    if (utf8) return Sys::ProgramText(*utf8);
    // A byte order mark of UTF-8 before text that is no UTF-8 marks a damaged file.
    return marked ? std::string() : std::string(bytes);
}

bool IsSurrounding(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\0'; }

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSurrounding(text[begin])) ++begin;
    while (end > begin && IsSurrounding(text[end - 1])) --end;
    if (end > begin && text[end - 1] == '\\') --end;
    return text.substr(begin, end - begin);
}

std::optional<std::string> FileBytes(const std::string& path) {
    const SystemHandle opened(Sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.Opened()) return std::nullopt;
    const HANDLE handle = opened.Get();
    DWORD sizeHigh = 0;
    const DWORD size = Sys::GetFileSize(handle, &sizeHigh);
    if (size == INVALID_FILE_SIZE || sizeHigh != 0 || size > kLargestOriginFile) return std::nullopt;
    std::string bytes(size, '\0');
    DWORD read = 0;
    if (!Sys::ReadFile(handle, bytes.data(), size, &read, nullptr) || read != size) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> OriginFolderText(std::string_view bytes) {
    const std::string path = Trimmed(ProgramTextOf(bytes));
    if (path.empty() || path.size() > MAX_PATH || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return std::nullopt;
    return path;
}

std::optional<std::string> OriginFileFolder(const std::string& originFile) {
    const std::optional<std::string> bytes = FileBytes(originFile);
    if (!bytes) return std::nullopt;
    return OriginFolderText(*bytes);
}
