// The short (8.3) names of the layer against those Wine 8.0 gave the same names on disk
// (a probe under Wine listing each folder with FindFirstFileW and GetShortPathNameW).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/linux/short_names.h"
#include "platform/linux/transcode.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/temp_tree.h"
#include "support/utf8.h"

namespace {

using Testing::Utf8;

// ShortNameOf works on UTF-16, so the name is converted on the way in and the result on the way
// out; an empty result stays empty.
std::string ShortName(const std::string& utf8) {
    return Linux::Utf8FromUtf16(Linux::ShortNameOf(Linux::Utf16FromUtf8(utf8)));
}

// A made name is up to four characters of the stem in upper case, padded with '~', then '~' and
// three characters that depend on the whole name: "a b" gives "A_B~" + "~" + "GOE". The extension
// is what follows the last dot, cut to three, but a leading dot starts none.
TEST(LinuxShortNames, AreThoseWineGives) {
    const struct {
        // In char8_t because plain literals here are in code page 1251, which lacks letters such
        // as these.
        const char8_t* name;
        std::string shortName;  // empty: the name is a short name already
    } cases[] = {
        {u8"Ғалым", "____~WVD"},          {u8"ғалым", "____~WVD"},
        {u8"Jürgen", "J_RG~O11"},         {u8"Иван", "____~J3S"},
        {u8"Ғ-Demo", "_-DE~QIH"},         {u8"中文-Demo", "__-D~1QK"},
        {u8"Alpari-Demo", "ALPA~C0H"},    {u8"MetaTrader 4", "META~SGG"},
        {u8"Long Name.txt", "LONG~JPX.TXT"}, {u8"Ünïcode.tar.gz", "_N_C~F5K.GZ"},
        {u8"a b", "A_B~~GOE"},            {u8"a.b.c", "A_B~~54C.C"},
        {u8"a..b", "A_~~~TDW.B"},         {u8"ab.c d", "AB~~~Y0Z.C_D"},
        {u8".hidden", "_HID~45N"},        {u8"x.", "X_~~~YLR"},
        {u8"x.é", "X~~~~QZC._"},          {u8"Ёж", "__~~~BGA"},
        {u8"ABCDEFGHI", "ABCD~GDH"},      {u8"abcdefgh.abcd", "ABCD~U3V.ABC"},
        {u8"a[1]", "A_1_~KRD"},           {u8"downloads", "DOWN~NTG"},
        {u8"0A1B2C3D4E5F60718293A4B5C6D7E8F9", "0A1B~Y1R"},
        {u8"ab", ""},                     {u8"ABCDEFGH.TXT", ""},
        {u8"a~b", ""},                    {u8"a.b", ""},
        {u8"a(b)", ""},                   {u8"history", ""},
        {u8"symbols.sel", ""},            {u8"12345678", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortName(Utf8(c.name)), c.shortName) << Utf8(c.name);
}

TEST(LinuxShortNames, ANameIsFoundByItsShortNameAndThePathShortenedWhereItIsLong) {
    const Testing::TempTree tree;
    std::filesystem::create_directories(tree.Native() / std::filesystem::path(u8"Ғалым/history"));
    // The paths below are relative, so they resolve only while the tree is the current folder.
    const Testing::CurrentFolderGuard inside(tree.Native());
    const std::u16string longPath = Linux::Utf16FromUtf8(Utf8(u8"Ғалым\\history"));
    char16_t shortPath[MAX_PATH] = {};
    const DWORD length = Sys::GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH);
    // Only the long part changes; "history" is a short name already and keeps its lower case.
    EXPECT_EQ(std::u16string(shortPath, length), u"____~WVD\\history");
    char16_t again[MAX_PATH] = {};
    EXPECT_EQ(Sys::GetShortPathNameW(shortPath, again, MAX_PATH), length) << "a short name leads to its folder";
    EXPECT_EQ(Sys::GetShortPathNameW(u"missing\\x", again, MAX_PATH), 0u);
    EXPECT_EQ(Sys::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // On success the length leaves out the terminating null, 16 here; with too little room the
    // result counts it, 17.
    EXPECT_EQ(Sys::GetShortPathNameW(longPath.c_str(), again, 3), length + 1) << "the room it needs";
}

}  // namespace
