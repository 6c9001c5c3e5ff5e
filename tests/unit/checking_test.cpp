/*
 * Checks that GetCountDirect passes a non-zero count through silently, and that zero both throws
 * and prints one and the same text.
 */
#include "utils/checking.h"

#include <gtest/gtest.h>

#include "support/recorder.h"
#include "support/thrown.h"

namespace {

TEST(GetCountDirect, ANonZeroCountComesBackAndNothingIsWritten) {
    Testing::SystemRecorder recorder;
    EXPECT_EQ(Utils::Checking::GetCountDirect("Utils::StringS::UpperA", 5), 5u);
    // The upper end of the 32-bit range must come back too, not be taken for -1 or an error.
    EXPECT_EQ(Utils::Checking::GetCountDirect("Utils::StringS::UpperA", 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(recorder.Output(), "");
}

TEST(GetCountDirect, AZeroCountIsWrittenAndThrownAsTheEightLineText) {
    // The method name is passed without parentheses and appears here with them; 4294967295 is
    // 0xFFFFFFFF, printed unsigned.
    const std::string expected =
        "\n"
        "Функция \"Utils::Checking::GetCountDirect()\" обнаружила ошибку в методе "
        "\"Utils::StringS::UpperA()\".\n"
        "Количество всех элементов равно нулю.\n"
        "Номер стартового элемента больше или равен количеству всех элементов.\n"
        "\n"
        "Количество всех элементов: 0\n"
        "Стартовый элемент: 0\n"
        "Количество элементов: 4294967295\n";
    Testing::SystemRecorder recorder;
    const Testing::Thrown thrown =
        Testing::CatchThrown([] { Utils::Checking::GetCountDirect("Utils::StringS::UpperA", 0); });
    EXPECT_EQ(thrown.text, expected);
    EXPECT_EQ(recorder.Output(), expected);
}

}  // namespace
