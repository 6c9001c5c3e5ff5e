// Names on disk, kept in UTF-8, as they reach the program in code page 1251 and come back.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/path_map.h"
#include "platform/linux/transcode.h"
#include "support/utf8.h"

namespace {

using Testing::Utf8;

// File names take the same table both ways: every byte comes back from UTF-8 as it was, 0x98
// included, which Wine's table gives U+0098.
TEST(LinuxNames, EveryByteOfTheCodePageComesBackFromUtf8) {
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const std::string utf8 = Linux::Utf8FromUtf16(Linux::Utf16FromCp1251(byte));
        EXPECT_EQ(Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(utf8)), byte) << "byte " << code;
        EXPECT_EQ(utf8, code == 0x98 ? "\xC2\x98" : Linux::Cp1251ToUtf8(byte)) << "byte " << code;
    }
}

// What Wine shows of a name on disk: the letter a Latin letter with a mark is based on, the
// ASCII character of a full-width form, the nearest character for an arrow or a few symbols,
// '?' for anything else that code page 1251 lacks (one for
// each half of a character beyond U+FFFF, one for each ill-formed UTF-8 sequence), and '?' for
// what would separate names, so that the name cannot be taken apart; full-width dots are dots.
TEST(LinuxNames, ANameOnDiskReachesTheProgramAsWineShowsIt) {
    const struct {
        std::string disk;
        std::string shown;
    } cases[] = {
        {Utf8(u8"Открытие-Демо Ёё"), "Открытие-Демо Ёё"},
        {Utf8(u8"中文-Demo"), "?\?-Demo"},
        {Utf8(u8"Café Müller ŁÓDŹ ÿŸ"), "Cafe Muller LODZ yY"},
        {Utf8(u8"Ｗｉｄｅ１"), "Wide1"},
        {Utf8(u8"←‼"), "<!"},
        {Utf8(u8"×÷"), "?\?"},
        {Utf8(u8"😀e"), "?\?e"},
        {"\xC0" "Abad\xE4\xB8", "?Abad?"},
        {Utf8(u8"№€…«»"), "\xB9\x88\x85\xAB\xBB"},
        {"a\\b", "a?b"},
        {"..\\..\\victim", "..?..?victim"},
        {Utf8(u8"a／b＼c"), "a?b?c"},
        {Utf8(u8"．．"), ".."},
        {Utf8(u8"．"), "."},
        {Utf8(u8"．．．"), "..."},
        {"a\"b:c\x01", "a\"b:c\x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Linux::ProgramName(c.disk), c.shown) << c.disk;
    EXPECT_EQ(Linux::ProgramPath(Utf8(u8"/tmp/Трейдер/a\\b")), "Z:\\tmp\\Трейдер\\a?b");
}

}  // namespace
