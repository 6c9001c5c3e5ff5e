/*
 * Checks the message box helpers by calling them while a recorder is alive, then comparing the
 * boxes it collected with the expected ones. Each test makes its own recorder, before its first
 * call.
 */
#include "utils/boxes.h"

#include <gtest/gtest.h>

#include "support/recorder.h"

namespace {

using Testing::Box;

constexpr unsigned kErrorStyle = 0x52010;   // OK, error icon, task-modal, foreground, topmost
constexpr unsigned kNoticeStyle = 0x52040;  // the same with the information icon

TEST(Boxes, EachBoxIsOneCallWithItsCaptionTextAndStyle) {
    const std::string failure = "\nОшибка в методе \"Utils::MainFiles::GetList()\".\n";
    // A char array where the line above has a std::string, so ShowErrorBox is called with both
    // kinds of argument.
    char fixedText[] = "Ошибка в методе \"Utils::Base::Release()\".";
    Testing::SystemRecorder recorder;

    Utils::ShowErrorBox("Quovalinder.exe", failure);
    Utils::ShowErrorBox("Quovalinder.exe", fixedText);
    Utils::ShowUnknownErrorBox("Quovalinder.exe");
    Utils::ShowNoticeBox("Quovalinder", "Сортировка закончена.");

    const std::vector<Box> expected = {
        {failure, "Quovalinder.exe", kErrorStyle},
        {fixedText, "Quovalinder.exe", kErrorStyle},
        {"Неизвестная ошибка.", "Quovalinder.exe", kErrorStyle},
        {"Сортировка закончена.", "Quovalinder", kNoticeStyle},
    };
    EXPECT_EQ(recorder.Record().boxes, expected);
    EXPECT_EQ(recorder.Output(), "");
}

TEST(Boxes, AFixedTextIsShownUpToItsZeroByte) {
    // The array goes on past the zero byte, so a text taken by array size would also show the last
    // word.
    const char fixedText[] = "первая\nвторая\0скрытая";
    Testing::SystemRecorder recorder;
    Utils::ShowErrorBox("Quovalinder.exe", fixedText);
    ASSERT_EQ(recorder.Record().boxes.size(), 1u);
    EXPECT_EQ(recorder.Record().boxes[0].text, "первая\nвторая");
}

}  // namespace
