// System message texts, upper-casing by the ANSI code page and the current folder, in both builds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/temp_tree.h"

namespace {

using MessageBuffer = std::array<char, 260>;

// A size below 260 makes the call see a shorter buffer, while the array behind it stays whole and
// can be checked to its end.
DWORD Format(DWORD code, MessageBuffer& buffer, DWORD size = 260) {
    return Sys::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                               buffer.data(), size);
}

// Works only on a buffer zeroed with {} beforehand; a call that wrote nothing but zero bytes would
// still count as leaving it untouched.
bool IsUntouched(const MessageBuffer& buffer) {
    for (const char byte : buffer)
        if (byte != '\0') return false;
    return true;
}

TEST(PlatformMessages, ASystemTextIsWholeAndEndsInCarriageReturnAndLineFeed) {
    const DWORD codes[] = {ERROR_SUCCESS,      ERROR_FILE_NOT_FOUND,    ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                           ERROR_INVALID_HANDLE, ERROR_NO_MORE_FILES,  ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF,
                           ERROR_INVALID_PARAMETER, ERROR_NEGATIVE_SEEK};
    for (const DWORD code : codes) {
        MessageBuffer buffer{};
        const DWORD length = Format(code, buffer);
        const std::string text = buffer.data();
        EXPECT_EQ(length, text.size()) << code;
        // Stops here on a short text, because size() - 2 would wrap round below two characters and
        // substr would throw.
        ASSERT_GT(text.size(), 2u) << code;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
    }
}

TEST(PlatformMessages, ACodeWithoutTextGivesNothing) {
    MessageBuffer buffer{};
    // Cleared first, so that the error read below can only come from this call.
    Sys::SetLastError(0);
    EXPECT_EQ(Format(536870912, buffer), 0u);
    EXPECT_EQ(Sys::GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_TRUE(IsUntouched(buffer));
}

TEST(PlatformMessages, ATextLongerThanTheBufferIsNotGiven) {
    MessageBuffer buffer{};
    // Eight bytes hold seven characters and the final zero, too few for this text, and no cut-off
    // part may appear.
    EXPECT_EQ(Format(ERROR_FILE_NOT_FOUND, buffer, 8), 0u);
    EXPECT_TRUE(IsUntouched(buffer));
}

// Upper-casing follows the ANSI code page; these checks need the Cyrillic one.
bool AnsiCodePageIsCyrillic() {
    char probe[] = "\xE0";
    Sys::CharUpperBuffA(probe, 1);
    return probe[0] == '\xC0';
}

TEST(PlatformUpperCase, CyrillicAndLatinLettersBecomeCapitalsAndNoOtherByteChanges) {
    if (!AnsiCodePageIsCyrillic()) GTEST_SKIP() << "the ANSI code page is not 1251";
    const std::string lower = "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓљњќћџўјґєїіѕ";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЉЊЌЋЏЎЈҐЄЇІЅ";
    ASSERT_EQ(lower.size(), upper.size());
    std::string every(256, '\0');
    // Each byte value stands at its own index, so the expected table starts as an identity and
    // only the listed pairs differ: index 97, 'a', gets 'A'.
    for (std::size_t byte = 0; byte < every.size(); ++byte) every[byte] = static_cast<char>(byte);
    std::string expected = every;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (std::size_t i = 0; i < lower.size(); ++i) expected[static_cast<unsigned char>(lower[i])] = upper[i];
    EXPECT_EQ(Sys::CharUpperBuffA(every.data(), 256), 256u);
    for (std::size_t byte = 0; byte < every.size(); ++byte)
        EXPECT_EQ(static_cast<unsigned char>(every[byte]), static_cast<unsigned char>(expected[byte])) << "byte " << byte;
}

TEST(PlatformUpperCase, EveryByteOfTheCountIsTakenZeroBytesIncluded) {
    if (!AnsiCodePageIsCyrillic()) GTEST_SKIP() << "the ANSI code page is not 1251";
    // The explicit length keeps the text past its inner zero. It has seven characters plus the
    // literal's own zero, so a count of 7 ends just after the Cyrillic letter.
    std::string text("a\0b 1-я", 8);
    EXPECT_EQ(Sys::CharUpperBuffA(text.data(), 7), 7u);
    EXPECT_EQ(text, std::string("A\0B 1-Я", 8));
}

TEST(PlatformCurrentFolder, IsTheFolderWithoutAFinalBackslash) {
    const Testing::TempTree tree;
    tree.MakeFolder("work");
    const Testing::CurrentFolderGuard inWork(tree.Native("work"));
    MessageBuffer buffer{};
    const DWORD length = Sys::GetCurrentDirectoryA(260, buffer.data());
    EXPECT_EQ(std::string(buffer.data()), tree.Path("work"));
    EXPECT_EQ(length, std::strlen(buffer.data()));
}

TEST(PlatformCurrentFolder, ARootKeepsItsBackslash) {
    const Testing::CurrentFolderGuard inRoot(std::filesystem::current_path().root_path());
    MessageBuffer buffer{};
    EXPECT_EQ(Sys::GetCurrentDirectoryA(260, buffer.data()), 3u);
    // The drive letter depends on where the tests run, so the comparison starts at the colon.
    EXPECT_EQ(std::string(buffer.data() + 1), ":\\");
}

TEST(PlatformCurrentFolder, TooSmallABufferGetsNothingAndTheSizeNeeded) {
    MessageBuffer full{};
    const DWORD length = Sys::GetCurrentDirectoryA(260, full.data());
    ASSERT_GT(length, 0u);
    MessageBuffer buffer{};
    // A buffer of exactly length bytes lacks room for the final zero. For a 10-character folder,
    // size 10 fails and the call returns 11.
    EXPECT_EQ(Sys::GetCurrentDirectoryA(length, buffer.data()), length + 1);
    EXPECT_TRUE(IsUntouched(buffer));
}

}  // namespace
