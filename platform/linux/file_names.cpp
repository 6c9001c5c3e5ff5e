/*
 * Folds UTF-16 characters to capitals through one range table and builds name equality, listing
 * order and wildcard matching on that fold. CompareUpperCase folds two names unit by unit, and
 * both SameNameIgnoringCase and ListedBefore read its result, while MatchesPattern calls UpperCase
 * itself. A separate check, shared by byte and UTF-16 names, looks for characters that names
 * cannot hold.
 */
#include "file_names.h"

#include <algorithm>
#include <compare>
#include <string_view>
#include <type_traits>

namespace Linux {
namespace {

// Lower-case letters of the scripts that trade server and terminal folders are named in
// (Latin, Greek, Cyrillic, full-width Latin), as ranges: every step-th character from first to
// last has its capital offset characters away. Outside them a character is its own capital.
struct CaseRange {
    char16_t first;
    char16_t last;
    int offset;
    int step;
};

// The ranges must stay ascending and apart, because UpperCase stops at the first one that starts
// beyond its character.
constexpr CaseRange kCaseRanges[] = {
    {0x0061, 0x007A, -32, 1},  {0x00E0, 0x00F6, -32, 1},  {0x00F8, 0x00FE, -32, 1}, {0x00FF, 0x00FF, 121, 1},
    {0x0101, 0x012F, -1, 2},   {0x0133, 0x0137, -1, 2},   {0x013A, 0x0148, -1, 2},  {0x014B, 0x0177, -1, 2},
    {0x017A, 0x017E, -1, 2},   {0x03AC, 0x03AC, -38, 1},  {0x03AD, 0x03AF, -37, 1}, {0x03B1, 0x03C1, -32, 1},
    {0x03C3, 0x03CB, -32, 1},  {0x03CC, 0x03CC, -64, 1},  {0x03CD, 0x03CE, -63, 1}, {0x0430, 0x044F, -32, 1},
    {0x0450, 0x045F, -80, 1},  {0x0461, 0x0481, -1, 2},   {0x048B, 0x04BF, -1, 2},  {0x04C2, 0x04CE, -1, 2},
    {0x04CF, 0x04CF, -15, 1},  {0x04D1, 0x052F, -1, 2},   {0xFF41, 0xFF5A, -32, 1},
};

std::strong_ordering CompareUpperCase(std::u16string_view left, std::u16string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t a = UpperCase(left[i]);
        const char16_t b = UpperCase(right[i]);
        if (a != b) return a <=> b;
    }
    // When one folded name begins the other, the shorter comes first.
    return left.size() <=> right.size();
}

// The characters are all ASCII, the same in code page 1251 and in UTF-16.
template <class Char>
bool HoldsCharacterNoNameHolds(std::basic_string_view<Char> name) {
    constexpr std::string_view kForbidden = "*?\"<>|";
    return std::any_of(name.begin(), name.end(), [&](Char c) {
        // A signed char of 0xE0 would be negative and pass for a control character. The 0x80 bound
        // comes before the narrowing, which would turn 0x043C into 0x3C, '<'.
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        return code < 0x20 || (code < 0x80 && kForbidden.find(static_cast<char>(code)) != std::string_view::npos);
    });
}

}  // namespace

char16_t UpperCase(char16_t character) {
    for (const CaseRange& range : kCaseRanges) {
        if (character < range.first) break;
        // With step 2, 0x0103 lies 2 from 0x0101 and becomes 0x0102, while 0x0102 lies 1 away and
        // stays.
        if (character <= range.last && (character - range.first) % range.step == 0)
            return static_cast<char16_t>(character + range.offset);
    }
    return character;
}

bool SameNameIgnoringCase(std::u16string_view left, std::u16string_view right) {
    return CompareUpperCase(left, right) == 0;
}

bool ListedBefore(std::u16string_view left, std::u16string_view right) {
    const std::strong_ordering order = CompareUpperCase(left, right);
    // The tie-break puts "A" (0x41) before "a" (0x61), so only identical names compare as
    // equivalent in a sort.
    return order == 0 ? left < right : order < 0;
}

// A later '*' retries from the last one.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && UpperCase(pattern[p]) == UpperCase(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The '*' takes no characters at first; both positions are kept for a retry.
            star = p++;
            starName = n;
        } else if (star != std::u16string_view::npos) {
            // The last '*' takes one more character: "*ab" on "aab" fails at the second 'a',
            // restarts there and matches.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

bool HasCharacterNoNameHolds(std::string_view programName) { return HoldsCharacterNoNameHolds(programName); }

bool HasCharacterNoNameHolds(std::u16string_view name) { return HoldsCharacterNoNameHolds(name); }

}  // namespace Linux
