#include "short_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "errors.h"
#include "file_names.h"
#include "lower_case.h"
#include "path_map.h"
#include "transcode.h"
#include "win32_api.h"

namespace Linux {
namespace {

// Wine 8.0: a short name holds no character above 0x7F and none of these; for the hash's letters
// the dot and the tilde are replaced too. The separators and the colon are never in a name the
// program is given (unmeasured: Wine keeps them out of every Windows name).
constexpr std::u16string_view kNotInShortName = u"*?<>|\"+=,;[] :\\/";

bool IsNotInShortName(char16_t character) {
    return character > 0x7F || kNotInShortName.find(character) != std::u16string_view::npos;
}

bool IsReplacedInShortName(char16_t character) {
    return IsNotInShortName(character) || character == u'.' || character == u'~';
}

char16_t LowerCase(char16_t character) {
    const auto run = std::upper_bound(std::begin(kLowerCaseRuns), std::end(kLowerCaseRuns), character,
                                      [](char16_t wanted, const LowerCaseRun& next) { return wanted < next.first; });
    if (run == std::begin(kLowerCaseRuns)) return character;
    const LowerCaseRun& found = *std::prev(run);
    if (character > found.last || (character - found.first) % found.step != 0) return character;
    return static_cast<char16_t>(character + found.offset);
}

char16_t ShortNameLetter(char16_t character) {
    if (IsReplacedInShortName(character)) return u'_';
    return character >= u'a' && character <= u'z' ? static_cast<char16_t>(character - 0x20) : character;
}

// Wine 8.0: a hash of the name's UTF-16 units, letter case ignored, written as three characters.
std::u16string HashLetters(std::u16string_view name) {
    constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    std::uint16_t hash = 0xBEEF;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint16_t next = i + 1 < name.size() ? static_cast<std::uint16_t>(LowerCase(name[i + 1]) << 8) : 0;
        hash = static_cast<std::uint16_t>((hash << 3) ^ (hash >> 5) ^ LowerCase(name[i]) ^ next);
    }
    return {kLetters[(hash >> 10) & 0x1F], kLetters[(hash >> 5) & 0x1F], kLetters[hash & 0x1F]};
}

// The name's extension begins at its last dot, unless that dot is its first or last character.
std::size_t ExtensionDot(std::u16string_view name) {
    if (name.size() < 3) return std::u16string_view::npos;
    const std::size_t dot = name.substr(0, name.size() - 1).rfind(u'.');
    return dot == 0 ? std::u16string_view::npos : dot;
}

std::vector<std::u16string_view> NamesOf(std::u16string_view path) {
    std::vector<std::u16string_view> names;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find_first_of(u"\\/", begin);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > begin) names.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

// The short form of a path on drive Z: or relative to the current folder; nothing, with the last
// error set, when a name on the way is not there.
std::optional<std::u16string> ShortPathOf(std::u16string_view path) {
    std::u16string shortPath;
    std::string folder;
    const bool drive = path.size() >= 2 && path[1] == u':';
    if (drive) {
        if (path[0] != u'Z' && path[0] != u'z') {
            ::SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        shortPath = path.substr(0, 2);
        folder = "/";
        path.remove_prefix(2);
    } else {
        std::error_code error;
        folder = std::filesystem::current_path(error).string();
        if (error) {
            ::SetLastError(ErrorFromErrno(error.value()));
            return std::nullopt;
        }
    }
    const std::vector<std::u16string_view> names = NamesOf(path);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<std::string> found = EntryInFolder(folder, names[i]);
        if (!found) {
            ::SetLastError(i + 1 == names.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        folder = Child(folder, *found);
        if (drive || i > 0) shortPath += u'\\';
        shortPath += IsShortNameForm(names[i]) ? std::u16string(names[i]) : ShortNameOf(Utf16FromUtf8(*found));
    }
    if (drive && names.empty()) shortPath += u'\\';
    return shortPath;
}

}  // namespace

// Wine 8.0: "ab", "ABCDEFGH.TXT", "a~b", "a.b" are short names; "ABCDEFGHI", "abcdefgh.abcd",
// "a.b.c", ".x", "x.", "a b", "a+b" and any name with a letter above 0x7F are not.
bool IsShortNameForm(std::u16string_view name) {
    if (name == u"." || name == u"..") return true;
    if (name.empty() || name.size() > 12 || name.front() == u'.' || name.back() == u'.') return false;
    if (std::any_of(name.begin(), name.end(), IsNotInShortName)) return false;
    const std::size_t dot = name.find(u'.');
    if (dot == std::u16string_view::npos) return name.size() <= 8;
    return name.find(u'.', dot + 1) == std::u16string_view::npos && dot <= 8 && name.size() - dot - 1 <= 3;
}

// Wine 8.0: the first four characters before the extension (each one a short name cannot hold as
// '_', letters upper-cased), '~' up to five, the hash, and the extension's first three:
// "Alpari-Demo" is ALPA~C0H, "Ғалым" ____~WVD, "a b" A_B~~GOE, "Long Name.txt" LONG~JPX.TXT.
std::u16string ShortNameOf(std::u16string_view name) {
    if (IsShortNameForm(name)) return {};
    const std::size_t dot = ExtensionDot(name);
    const std::u16string_view stem = name.substr(0, std::min(dot, name.size()));
    std::u16string shortName;
    for (std::size_t i = 0; i < stem.size() && i < 4; ++i) shortName += ShortNameLetter(stem[i]);
    shortName.append(5 - shortName.size(), u'~');
    shortName += HashLetters(name);
    if (dot != std::u16string_view::npos) {
        shortName += u'.';
        for (const char16_t character : name.substr(dot + 1, 3)) shortName += ShortNameLetter(character);
    }
    return shortName;
}

std::string NarrowName(std::u16string_view name) {
    std::string narrow = Cp1251FromUtf16(name);
    if (Utf16FromCp1251(narrow) == name) return narrow;
    const std::u16string shortName = ShortNameOf(name);
    return shortName.empty() ? narrow : Cp1251FromUtf16(shortName);
}

}  // namespace Linux

// Too small a buffer gets nothing; the answer is the size needed, its zero included.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
    if (!longPath) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::u16string> found = Linux::ShortPathOf(longPath);
    if (!found) return 0;
    const auto length = static_cast<DWORD>(found->size());
    if (!shortPath || length >= size) return length + 1;
    std::copy(found->begin(), found->end(), shortPath);
    shortPath[length] = u'\0';
    return length;
}
