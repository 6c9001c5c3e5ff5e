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

// What the Windows program under Wine gets of a name on disk: the name in code page 1251 when the
// code page spells it, else the short name Wine gives it (measured under Wine: a full-width form,
// an arrow, a character beyond U+FFFF, each half of it one '_', an ill-formed UTF-8 sequence as
// U+FFFD); a backslash is '?', so that the name cannot be taken apart.
TEST(LinuxNames, ANameOnDiskReachesTheProgramAsWineShowsIt) {
    const struct {
        std::string disk;
        std::string shown;
    } cases[] = {
        {Utf8(u8"Открытие-Демо Ёё"), "Открытие-Демо Ёё"},
        {Utf8(u8"中文-Demo"), "__-D~1QK"},
        {Utf8(u8"Café Müller ŁÓDŹ ÿŸ"), "CAF_~RBO"},
        {Utf8(u8"Ｗｉｄｅ１"), "____~0Q1"},
        {Utf8(u8"←‼"), "__~~~X32"},
        {Utf8(u8"×÷"), "__~~~KQ3"},
        {Utf8(u8"😀e"), "__E~~4JT"},
        {"\xC0" "Abad\xE4\xB8", "_ABA~HED"},
        {Utf8(u8"№€…«»"), "\xB9\x88\x85\xAB\xBB"},
        {"a\\b", "a?b"},
        {"..\\..\\victim", "..?..?victim"},
        {Utf8(u8"a／b＼c"), "A_B_~FWF"},
        {Utf8(u8"．．"), "__~~~YY0"},
        {Utf8(u8"．"), "_~~~~DMB"},
        {"a\"b:c\x01", "a\"b:c\x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Linux::ProgramName(c.disk), c.shown) << c.disk;
    EXPECT_EQ(Linux::ProgramPath(Utf8(u8"/tmp/Трейдер/a\\b")), "Z:\\tmp\\Трейдер\\a?b");
}

}  // namespace
