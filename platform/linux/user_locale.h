// The user's locale, as the C library would choose it, for the texts the Linux program writes for
// its user to read: its language (the locale of messages) and its character set (the locale of
// character types). Read from the environment alone, so that the program's own locale stays the C
// one and no locale data is loaded.
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// Whether the locale of messages (the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty) is a Russian one: ru_RU.UTF-8, ru_UA.KOI8-U...
bool LocaleIsRussian();

// Code page 1251 text in the character set of the locale of character types (the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty): UTF-8, KOI8-R, ISO-8859-5, CP1251 or ISO-8859-1; a
// character the set lacks becomes '?'. A locale that names no character set (C, POSIX, none) is
// taken as UTF-8, as Linux terminals and files keep text. Control bytes stay as they are.
std::string InLocaleCharacterSet(std::string_view cp1251);

}  // namespace Linux
