/*
 * Checks that the bytes of a small text file naming an installation folder become one path in code
 * page 1251, or nothing at all. A table of byte strings goes through OriginFolderText, which
 * judges the bytes alone. The later tests write files into a temporary tree and call
 * OriginFileFolder, which also has to read from the disk and name the folder as a search lists it.
 * Both give std::nullopt for a refusal. A fault is armed just before the call it is meant for and
 * disarmed before the next.
 */
#include "app/origin_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/temp_tree.h"
#include "support/utf16.h"

namespace {

using namespace std::string_literals;

// The installation path as the terminal writes it, in each encoding a file may come in.
const std::string kPath = "C:\\Program Files (x86)\\MetaTrader 4";
// The same with Cyrillic letters: code page 1251 bytes, then UTF-8 and UTF-16LE of "Терминал".
const std::string kCyrillicPath = "D:\\\xD2\xE5\xF0\xEC\xE8\xED\xE0\xEB";
// Each letter takes two bytes here, D0 A2 for U+0422, so an answer equal to the code page bytes,
// D2 for the same letter, proves a conversion.
const std::string kCyrillicUtf8 = "D:\\\xD0\xA2\xD0\xB5\xD1\x80\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB";

// The letters are spelled as byte pairs, low byte first: U+0422 is 22 04.
const std::string kCyrillicUtf16 = Testing::Utf16Le("D:\\") + "\x22\x04\x35\x04\x40\x04\x3C\x04\x38\x04\x3D\x04\x30\x04\x3B\x04"s;

struct OriginCase {
    const char* name;
    std::string bytes;
    // Expected in code page 1251 whatever encoding the bytes had; nullopt when the text must be
    // refused.
    std::optional<std::string> path;
};

// GoogleTest finds this by argument type and shows the case by name in place of its raw bytes.
void PrintTo(const OriginCase& origin, std::ostream* os) { *os << origin.name; }

// After a UTF-8 mark the bytes D2 E5 are refused, since E5 cannot continue a sequence, while the
// same bytes without a mark count as code page 1251. The long case has 303 bytes, more than
// MAX_PATH. The s suffix keeps the zero in the last case, which would otherwise end after "C:\a".
const OriginCase kCases[] = {
    {"Utf16WithMark", "\xFF\xFE" + Testing::Utf16Le(kPath), kPath},
    {"Utf16WithoutMark", Testing::Utf16Le(kPath), kPath},
    {"Utf16WithLineEndAndBackslash", "\xFF\xFE" + Testing::Utf16Le(kPath + "\\\r\n"), kPath},
    {"Utf16Cyrillic", "\xFF\xFE" + kCyrillicUtf16, kCyrillicPath},
    {"Utf8WithMark", "\xEF\xBB\xBF" + kPath, kPath},
    {"Utf8WithoutMark", kPath + "\n", kPath},
    {"Utf8Cyrillic", kCyrillicUtf8, kCyrillicPath},
    {"Utf8CyrillicWithMark", "\xEF\xBB\xBF" + kCyrillicUtf8 + "\r\n", kCyrillicPath},
    {"Cp1251Cyrillic", kCyrillicPath + "\r\n", kCyrillicPath},
    {"SurroundingSpaces", "  \t" + kPath + "  \r\n", kPath},
    {"OnlyOneTrailingBackslashGoes", kPath + "\\\\", kPath + "\\"},
    {"Empty", "", std::nullopt},
    {"OnlySpacesAndLineEnds", " \r\n \r\n", std::nullopt},
    {"OnlyAMark", "\xFF\xFE", std::nullopt},
    {"TwoLines", kPath + "\r\nC:\\Other", std::nullopt},
    {"LongerThanAPath", "C:\\" + std::string(300, 'a'), std::nullopt},
    {"Utf8MarkBeforeNoUtf8", "\xEF\xBB\xBF" + kCyrillicPath, std::nullopt},
    {"ZeroInside", "C:\\a\0b"s, std::nullopt},
};

class OriginTextTest : public testing::TestWithParam<OriginCase> {};

TEST_P(OriginTextTest, GivesThePathOrNothing) { EXPECT_EQ(OriginFolderText(GetParam().bytes), GetParam().path); }

// The case names become parts of test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Encodings, OriginTextTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OriginCase>& tested) { return std::string(tested.param.name); });

TEST(OriginFileFolderTest, ReadsTheFile) {
    Testing::TempTree tree;
    tree.MakeFolder("data");
    tree.MakeFile("data\\origin.txt", "\xFF\xFE" + Testing::Utf16Le(kPath + "\r\n"));
    EXPECT_EQ(OriginFileFolder(tree.Path("data\\origin.txt")), kPath);
}

// An installation folder named in letters the code page lacks is given as the program reaches it,
// by its short name, as the start folder inside it is, so that the two compare.
TEST(OriginFileFolderTest, AFolderTheCodePageCannotSpellIsNamedAsASearchListsIt) {
    Testing::TempTree tree;
    tree.MakeFolder("data");
    std::filesystem::create_directories(tree.Native() / std::filesystem::path(u8"Ғалым Terminal"));
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA(tree.Path("*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::string listed;
    // FindFirstFileA has already filled the first entry, so the body runs before the next one is
    // fetched. What remains after the skipped names is the new folder.
    do {
        if (std::string(entry.cFileName) != "." && std::string(entry.cFileName) != ".." &&
            std::string(entry.cFileName) != "data")
            listed = entry.cFileName;
    } while (Sys::FindNextFileA(search, &entry));
    Sys::FindClose(search);
    ASSERT_NE(listed.find('~'), std::string::npos) << listed;

    tree.MakeFile("data\\origin.txt", tree.Path() + "\\" + reinterpret_cast<const char*>(u8"Ғалым Terminal"));
    EXPECT_EQ(OriginFileFolder(tree.Path("data\\origin.txt")), tree.Path(listed));
}

TEST(OriginFileFolderTest, AMissingOversizedOrUnreadableFileIsNone) {
    Testing::TempTree tree;
    tree.MakeFolder("missing");
    tree.MakeFolder("folder\\origin.txt");
    tree.MakeFolder("large");
    tree.MakeFolder("data");
    // Trimmed, these 5035 bytes would give a good path, so only the size can be the reason for
    // refusing them.
    tree.MakeFile("large\\origin.txt", kPath + std::string(5000, ' '));
    for (const char* folder : {"missing", "folder", "large", "absent"})
        EXPECT_EQ(OriginFileFolder(tree.Path(folder) + "\\origin.txt"), std::nullopt) << folder;

    tree.MakeFile("data\\origin.txt", kPath);
    // The file itself is good, so nullopt can only come from the failing call, and Fired shows
    // that the call was reached.
    for (const Fault::Call call : {Fault::Call::CreateFileA, Fault::Call::GetFileSize, Fault::Call::ReadFile}) {
        Fault::Arm({.call = call, .error = ERROR_ACCESS_DENIED});
        EXPECT_EQ(OriginFileFolder(tree.Path("data\\origin.txt")), std::nullopt);
        EXPECT_TRUE(Fault::Fired());
        Fault::Disarm();
    }
    // Part of a path could name another folder, so a short read gives nothing.
    Fault::Arm({.call = Fault::Call::ReadFile, .effect = Fault::Effect::Short});
    EXPECT_EQ(OriginFileFolder(tree.Path("data\\origin.txt")), std::nullopt);
    Fault::Disarm();
}

}  // namespace
