/*
 * Picks the user's language and character set from environment variables and re-encodes code page
 * 1251 text to match. Text for a CP1251 locale is returned unchanged and text for UTF-8 goes
 * through Cp1251ToUtf8; for the other sets it is turned into UTF-16 and then mapped one unit to
 * one byte. The environment is read again on each call and nothing is cached.
 */
#include "user_locale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "transcode.h"

namespace Linux {
namespace {

enum class CharacterSet { Utf8, Cp1251, Koi8R, Iso8859_5, Latin1 };

// The returned view points into the environment's own storage, so it must be used before that
// variable is changed. An empty variable is passed over like an unset one.
std::string_view FirstSet(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// ru_RU.KOI8-R@latin names KOI8R; the name is compared without case, '-' and '_'.
std::string CharacterSetName(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    std::string name;
    // Without an '@' the find gives npos and the count is huge, but substr cuts it at the end of
    // the name.
    for (const char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

CharacterSet LocaleCharacterSet() {
    const std::string_view locale = FirstSet({"LC_ALL", "LC_CTYPE", "LANG"});
    const std::string name = CharacterSetName(locale);
    if (name == "CP1251" || name == "WINDOWS1251") return CharacterSet::Cp1251;
    if (name == "KOI8R") return CharacterSet::Koi8R;
    if (name == "ISO88595") return CharacterSet::Iso8859_5;
    if (name == "ISO88591" || name == "ISO885915") return CharacterSet::Latin1;
    // Without a set named, glibc gives ru_RU ISO-8859-5 and en_US ISO-8859-1.
    if (name.empty() && locale.starts_with("ru_")) return CharacterSet::Iso8859_5;
    // C and POSIX have no underscore, so they fall through to UTF-8, as does a set name not listed
    // above.
    if (name.empty() && locale.find('_') != std::string_view::npos) return CharacterSet::Latin1;
    return CharacterSet::Utf8;
}

// KOI8-R: the Cyrillic letters from 0xC0 in the order of the Latin alphabet's sounds.
constexpr std::u16string_view kKoi8RLetters =
    u"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";

std::optional<char> Koi8RByte(char16_t character) {
    if (character == u'ё') return '\xA3';
    if (character == u'Ё') return '\xB3';
    const std::size_t index = kKoi8RLetters.find(character);
    if (index == std::u16string_view::npos) return std::nullopt;
    // The index is the offset from 0xC0: 'а' stands at index 1 and gives 0xC1.
    return static_cast<char>(0xC0 + index);
}

// ISO-8859-5: U+0401..U+045F at 0xA1..0xFF, except the two places of the section sign and the
// number sign.
std::optional<char> Iso8859_5Byte(char16_t character) {
    if (character == u'№') return '\xF0';
    if (character == u'§') return '\xFD';
    if (character == 0x00A0 || character == 0x00AD) return static_cast<char>(character);
    // The three excluded characters would land on 0xAD, 0xF0 and 0xFD, which the soft hyphen, '№'
    // and '§' hold. For example, U+0410 gives 0xB0.
    if (character >= 0x0401 && character <= 0x045F && character != 0x040D && character != 0x0450 &&
        character != 0x045D)
        return static_cast<char>(character - 0x0401 + 0xA1);
    return std::nullopt;
}

std::optional<char> ByteIn(CharacterSet set, char16_t character) {
    if (character < 0x80) return static_cast<char>(character);
    switch (set) {
    case CharacterSet::Koi8R: return Koi8RByte(character);
    case CharacterSet::Iso8859_5: return Iso8859_5Byte(character);
    case CharacterSet::Latin1:
        if (character <= 0xFF) return static_cast<char>(character);
        return std::nullopt;
    // InLocaleCharacterSet handles UTF-8 and CP1251 itself, before any character is mapped here.
    default: return std::nullopt;
    }
}

std::string InCharacterSet(CharacterSet set, std::u16string_view text) {
    std::string bytes;
    for (const char16_t character : text) bytes += ByteIn(set, character).value_or('?');
    return bytes;
}

}  // namespace

bool LocaleIsRussian() { return FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"}).starts_with("ru"); }

std::string InLocaleCharacterSet(std::string_view cp1251) {
    const CharacterSet set = LocaleCharacterSet();
    if (set == CharacterSet::Cp1251) return std::string(cp1251);
    if (set == CharacterSet::Utf8) return Cp1251ToUtf8(cp1251);
    return InCharacterSet(set, Utf16FromCp1251(cp1251));
}

}  // namespace Linux
