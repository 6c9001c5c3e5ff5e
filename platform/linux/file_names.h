// How Windows, as Wine 8.0 presents it, compares file names: in UTF-16, without regard to letter
// case. Names are equal when their upper-case forms are; a listing stands in the order of the
// upper-case forms, names that differ only in case in the order of their own code units.
#pragma once

#include <string_view>

namespace Linux {

char16_t UpperCase(char16_t character);
bool SameNameIgnoringCase(std::u16string_view left, std::u16string_view right);
bool ListedBefore(std::u16string_view left, std::u16string_view right);
// '*' matches any run of characters and '?' any one; all else matches without regard to case.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name);
// Whether a name (program bytes, or UTF-16) holds a character that no Windows name can: a
// wildcard, a quote, '<', '>', '|' or a control character.
bool HasCharacterNoNameHolds(std::string_view programName);
bool HasCharacterNoNameHolds(std::u16string_view name);

}  // namespace Linux
