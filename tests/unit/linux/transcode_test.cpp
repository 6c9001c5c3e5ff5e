// The Linux layer's code page 1251 against the table measured from Wine (best_fit_1251.h, which
// the Windows test run holds against Wine itself), over every UTF-16 code unit, and its reading
// of ill-formed UTF-8 against what Wine showed of such names.
#include "platform/linux/transcode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/linux/best_fit_1251.h"

namespace {

std::string Cp1251(std::u16string_view text) { return Linux::Cp1251FromUtf16(text); }

// What the table says of every code unit: its byte where listed, '?' elsewhere.
std::array<char, 0x10000> MeasuredBytes() {
    std::array<char, 0x10000> bytes;
    bytes.fill('?');
    for (const Linux::BestFitByte& entry : Linux::kCp1251BestFit) bytes[entry.character] = static_cast<char>(entry.byte);
    return bytes;
}

TEST(LinuxCodePage, EveryCodeUnitBecomesTheByteWineGivesIt) {
    const std::array<char, 0x10000> measured = MeasuredBytes();
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const char16_t character = static_cast<char16_t>(unit);
        ASSERT_EQ(Cp1251(std::u16string(1, character)), std::string(1, measured[unit])) << "U+" << std::hex << unit;
    }
}

TEST(LinuxCodePage, EveryByteIsWinesCharacterAndComesBack) {
    for (unsigned code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const std::u16string character = Linux::Utf16FromCp1251(byte);
        EXPECT_EQ(character, std::u16string(1, Linux::kCp1251Characters[code])) << "byte " << code;
        EXPECT_EQ(Cp1251(character), byte) << "byte " << code;
    }
}

TEST(LinuxCodePage, ACharacterBeyondU10000GivesWhatWineGives) {
    EXPECT_EQ(Cp1251(u"\U0001F600"), Linux::kCp1251OfSurrogatePair);
}

// Folders of these names, listed by a Windows program under Wine (Wine 8, names in UTF-8).
TEST(LinuxCodePage, IllFormedUtf8IsReadAsWineReadsIt) {
    const struct {
        const char* disk;
        const char* shown;
    } cases[] = {
        {"a\xE2\x82X", "a?X"},                // cut short: one for the lead and what fitted it
        {"b\xE0\x80X", "b?X"},                // overlong
        {"c\xED\xA0\x80X", "c?\?X"},          // a surrogate: its last byte is a stray
        {"d\xF0\x9F\x98X", "d?X"},
        {"e\xF4\x90\x80\x80X", "e?\?\?X"},    // past U+10FFFF: the byte that shows it is not taken
        {"f\xC0\xAFX", "f?\?X"},              // a lead byte no character has, then a stray
        {"g\x80\x80X", "g?\?X"},
        {"h\xF0\x9F\x98\x80X", "h?\?X"},      // a valid character beyond U+FFFF: two halves
        {"i\xF8\x88\x80\x80\x80X", "i?\?\?\?\?X"},
        {"j\xE1\x80\xE1\x80X", "j?\?X"},
        {"p\xE0\x9F\xBFX", "p?\?X"},
        {"q\xF0\x8F\xBF\xBFX", "q?\?\?X"},
        {"l\xE2" "A", "l?"},                  // the name ends before the sequence would: all of it
        {"n\xF0\x9F" "A", "n?"},
        {"t\xC2", "t?"},
        {"v\xE2" "A\xE2", "v?A?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1251(Linux::Utf16FromUtf8(c.disk)), c.shown) << c.disk;
}

}  // namespace
