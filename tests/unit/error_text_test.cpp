/*
 * Checks how an error code becomes text: a line with the code in decimal, then the system's
 * message for it and a closing newline. Most expected messages are taken from
 * Testing::SystemMessage instead of being written out.
 */
#include "utils/error_text.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/platform_texts.h"

namespace {

struct CodeCase {
    std::uint32_t code;
    // Written by hand rather than converted from the code: 3221225477 is above 2147483647 and
    // would come out as -1073741819 if printed signed.
    const char* digits;
};

class SystemErrorTextTest : public testing::TestWithParam<CodeCase> {};

TEST_P(SystemErrorTextTest, FramesTheSystemMessageWithTheUnsignedCode) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(Utils::SystemErrorText(c.code),
              std::string("\nLast Error ") + c.digits + ".\n" + Testing::SystemMessage(c.code) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Codes, SystemErrorTextTest,
                         testing::Values(CodeCase{0, "0"}, CodeCase{2, "2"}, CodeCase{536870912, "536870912"},
                                         CodeCase{3221225477, "3221225477"}));

TEST(SystemErrorText, KeepsTheSystemsOwnLineEnd) {
    ASSERT_FALSE(Testing::SystemMessage(2).empty());
    const std::string text = Utils::SystemErrorText(2);
    // The message brings its own \r\n and the frame adds one \n, which gives the three characters
    // compared.
    EXPECT_EQ(text.substr(text.size() - 3), "\r\n\n");
}

TEST(SystemErrorText, ACodeWithoutSystemTextHasAnEmptyMessagePart) {
    // The customer bit: no system message exists for such a code.
    EXPECT_EQ(Utils::SystemErrorText(536870912), "\nLast Error 536870912.\n\n");
}

TEST(SystemErrorText, AMessageTheSystemCannotGiveLeavesTheMessagePartEmpty) {
    Fault::Arm({.call = Fault::Call::FormatMessageA, .nth = 1, .error = 317});
    const std::string text = Utils::SystemErrorText(2);
    // Disarmed before the comparison, so the fault cannot reach later calls.
    Fault::Disarm();
    EXPECT_EQ(text, "\nLast Error 2.\n\n");
}

TEST(LastErrorText, DescribesTheThreadsLastErrorValue) {
    Sys::SetLastError(ERROR_PATH_NOT_FOUND);
    const std::string text = Utils::LastErrorText();
    EXPECT_EQ(text, "\nLast Error 3.\n" + Testing::SystemMessage(3) + "\n");
}

}  // namespace
