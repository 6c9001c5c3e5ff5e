// The texts the Linux program writes for its user to read later (its help, its boxes in a file or a
// pipe) are in the character set of the user's locale, and its help in the locale's language.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/user_locale.h"
#include "platform/sys.h"
#include "support/linux/message_locale.h"

namespace {

// The literal is in code page 1251, one byte a character, so the same string is the input of the
// test below and its expected result for the CP1251 locale. The sign № tells the character sets
// apart: KOI8-R has none and gives '?', ISO-8859-5 has it at 0xF0.
const std::string kText = "Сортировка закончена. Ёё №1";

TEST(LinuxUserLocale, TextIsWrittenInTheLocalesCharacterSet) {
    const struct {
        const char* locale;
        // A character that the locale's set lacks becomes one '?', so ISO-8859-1 keeps only the
        // spaces, the full stop and the digit. ru_RU with no set named expects ISO-8859-5, and C
        // expects UTF-8. The last "1" is a literal of its own because a hex escape takes in every
        // hex digit after it.
        std::string bytes;
    } cases[] = {
        {"ru_RU.UTF-8", "\xD0\xA1\xD0\xBE\xD1\x80\xD1\x82\xD0\xB8\xD1\x80\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0 "
                        "\xD0\xB7\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB0. "
                        "\xD0\x81\xD1\x91 \xE2\x84\x96" "1"},
        {"ru_RU.utf8", "\xD0\xA1\xD0\xBE\xD1\x80\xD1\x82\xD0\xB8\xD1\x80\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0 "
                       "\xD0\xB7\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB0. "
                       "\xD0\x81\xD1\x91 \xE2\x84\x96" "1"},
        {"ru_RU.KOI8-R", "\xF3\xCF\xD2\xD4\xC9\xD2\xCF\xD7\xCB\xC1 \xDA\xC1\xCB\xCF\xCE\xDE\xC5\xCE\xC1. \xB3\xA3 ?1"},
        {"ru_RU.ISO-8859-5", "\xC1\xDE\xE0\xE2\xD8\xE0\xDE\xD2\xDA\xD0 \xD7\xD0\xDA\xDE\xDD\xE7\xD5\xDD\xD0. \xA1\xF1 \xF0" "1"},
        {"ru_RU", "\xC1\xDE\xE0\xE2\xD8\xE0\xDE\xD2\xDA\xD0 \xD7\xD0\xDA\xDE\xDD\xE7\xD5\xDD\xD0. \xA1\xF1 \xF0" "1"},
        {"ru_RU.CP1251", kText},
        {"en_US.ISO-8859-1", "?????????? ?????????. ?? ?1"},
        {"C", "\xD0\xA1\xD0\xBE\xD1\x80\xD1\x82\xD0\xB8\xD1\x80\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0 "
              "\xD0\xB7\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB0. "
              "\xD0\x81\xD1\x91 \xE2\x84\x96" "1"},
    };
    for (const auto& c : cases) {
        // The conversion takes the text alone, so the locale has to be in force before the call.
        const Testing::MessageLocale locale(c.locale, nullptr, nullptr);
        EXPECT_EQ(Linux::InLocaleCharacterSet(kText), c.bytes) << c.locale;
    }
}

// The first setting given, in the order all, messages, lang, decides alone: C.UTF-8 in the first
// gives English although both others are Russian. Only the language part counts, so ru_UA.KOI8-U
// is Russian too.
TEST(LinuxUserLocale, TheHelpIsInRussianOnlyForARussianLocale) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        Sys::HelpWords words;
    } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", Sys::HelpWords::LinuxInRussian},
        {nullptr, "ru_UA.KOI8-U", "en_US.UTF-8", Sys::HelpWords::LinuxInRussian},
        {"C.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Sys::HelpWords::LinuxInEnglish},
        {nullptr, nullptr, "en_US.UTF-8", Sys::HelpWords::LinuxInEnglish},
        {nullptr, nullptr, nullptr, Sys::HelpWords::LinuxInEnglish},
    };
    for (const auto& c : cases) {
        const Testing::MessageLocale locale(c.all, c.messages, c.lang);
        EXPECT_EQ(Sys::HelpWordsOfThisProgram(), c.words) << (c.lang ? c.lang : "no LANG");
    }
}

}  // namespace
