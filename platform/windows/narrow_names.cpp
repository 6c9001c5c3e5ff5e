/*
 * Converts names and paths between UTF-16 and the system's code page, and settles which narrow
 * spelling stands for a name. The test everything else rests on is a round trip: a spelling counts
 * only if its bytes read back as the very same text. NarrowPath applies it to a whole path and
 * then name by name, NarrowEntry to a search result, and both turn to the short name where the
 * long one fails.
 */
#include "narrow_names.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "../sys.h"

namespace Windows {
namespace {


// The first call only measures and the second fills the string. Empty text returns early because
// the system call treats a length of 0 as an error; a failed measurement gives an empty string.
std::string InCodePage(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0) ::WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring FromCodePage(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0) ::MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), size);
    return text;
}

// The names of a path and the backslashes between them, in order.
std::vector<std::wstring_view> Names(std::wstring_view path) {
    std::vector<std::wstring_view> names;
    std::size_t begin = 0;
    for (std::size_t end; (end = path.find(L'\\', begin)) != std::wstring_view::npos; begin = end + 1)
        names.push_back(path.substr(begin, end - begin));
    names.push_back(path.substr(begin));
    return names;
}

std::optional<std::wstring> ShortPath(std::wstring_view path) {
    const std::wstring longPath(path);
    return WideAnswer([&](LPWSTR shortPath, DWORD size) { return Sys::GetShortPathNameW(longPath.c_str(), shortPath, size); });
}

// Cuts the name to size - 1 bytes, so that the zeroed field keeps its terminator.
void CopyName(const std::string& name, CHAR* field, std::size_t size) {
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

}  // namespace

std::string SystemSpelling(std::wstring_view text) { return InCodePage(CP_ACP, text); }

std::wstring SystemText(std::string_view bytes) { return FromCodePage(CP_ACP, bytes); }

std::optional<std::string> SharedSpelling(std::wstring_view name) {
    const std::string bytes = InCodePage(CP_ACP, name);
    // On code page 1252, é becomes byte E9 and passes here, but code page 1251 reads E9 as й, so
    // the next check refuses it.
    if (FromCodePage(CP_ACP, bytes) != name) return std::nullopt;
    if (Sys::GetACP() != Sys::kProgramCodePage && FromCodePage(Sys::kProgramCodePage, bytes) != name)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> NarrowPath(std::wstring_view path) {
    if (std::optional<std::string> whole = SharedSpelling(path)) return whole;
    const std::optional<std::wstring> shortPath = ShortPath(path);
    const std::vector<std::wstring_view> longNames = Names(path);
    // Without a short path the long names stand in, and a name that failed once then fails again
    // below.
    const std::vector<std::wstring_view> shortNames = shortPath ? Names(*shortPath) : longNames;
    // Long and short names are paired by position, which needs equal counts.
    if (shortNames.size() != longNames.size()) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return std::nullopt;
    }
    std::string narrow;
    for (std::size_t i = 0; i < longNames.size(); ++i) {
        std::optional<std::string> name = SharedSpelling(longNames[i]);
        if (!name) name = SharedSpelling(shortNames[i]);
        if (!name) {
            ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return std::nullopt;
        }
        narrow += (i == 0 ? "" : "\\") + *name;
    }
    return narrow;
}

WIN32_FIND_DATAA NarrowEntry(const WIN32_FIND_DATAW& wide) {
    WIN32_FIND_DATAA entry{};
    entry.dwFileAttributes = wide.dwFileAttributes;
    entry.ftCreationTime = wide.ftCreationTime;
    entry.ftLastAccessTime = wide.ftLastAccessTime;
    entry.ftLastWriteTime = wide.ftLastWriteTime;
    entry.nFileSizeHigh = wide.nFileSizeHigh;
    entry.nFileSizeLow = wide.nFileSizeLow;
    entry.dwReserved0 = wide.dwReserved0;
    entry.dwReserved1 = wide.dwReserved1;
    const std::wstring_view name(wide.cFileName, ::wcsnlen(wide.cFileName, MAX_PATH));
    const std::wstring_view shortName(wide.cAlternateFileName, ::wcsnlen(wide.cAlternateFileName, 14));
    std::optional<std::string> narrow = SharedSpelling(name);
    // An empty short name would pass SharedSpelling and leave the entry nameless.
    if (!narrow && !shortName.empty()) narrow = SharedSpelling(shortName);
    CopyName(narrow ? *narrow : InCodePage(CP_ACP, name), entry.cFileName, sizeof entry.cFileName);
    CopyName(InCodePage(CP_ACP, shortName), entry.cAlternateFileName, sizeof entry.cAlternateFileName);
    return entry;
}

}  // namespace Windows
