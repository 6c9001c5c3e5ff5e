#include "utils/boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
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

struct WideBox {
    std::u16string text;
    std::u16string caption;
    bool operator==(const WideBox&) const = default;
};

std::vector<WideBox> wideBoxes;

std::u16string Utf16(LPCWSTR text) {
    std::u16string copy;
    for (; text && *text; ++text) copy.push_back(static_cast<char16_t>(*text));
    return copy;
}

int WINAPI RecordWideBox(HWND, LPCWSTR text, LPCWSTR caption, UINT, WORD, DWORD) {
    wideBoxes.push_back({Utf16(text), Utf16(caption)});
    return 1;
}

UINT WINAPI WesternCodePage() { return 1252; }

// Where programs without Unicode use another code page (1252 on an English Windows), the narrow box
// would show the program's 1251 bytes as that code page's letters; the box is the wide one, with
// the text as the program means it.
TEST(Boxes, OnASystemOfAnotherCodePageEachBoxIsWideWithTheProgramsText) {
    Testing::SystemRecorder recorder;
    wideBoxes.clear();
    Sys::Table().GetACP = WesternCodePage;
    Sys::Table().MessageBoxTimeoutW = RecordWideBox;

    Utils::ShowNoticeBox("Quovalinder", "Сортировка закончена.");
    Utils::ShowErrorBox("Quovalinder.exe", "Не открыт файл:\nC:\\Users\\JRGEN~1\\symbols.sel");
    Utils::ShowUnknownErrorBox("Quovalinder.exe");

    EXPECT_EQ(recorder.Record().boxes, std::vector<Box>{}) << "no narrow box";
    const std::vector<WideBox> expected = {
        {u"Сортировка закончена.", u"Quovalinder"},
        {u"Не открыт файл:\nC:\\Users\\JRGEN~1\\symbols.sel", u"Quovalinder.exe"},
        {u"Неизвестная ошибка.", u"Quovalinder.exe"},
    };
    EXPECT_EQ(wideBoxes, expected);
}

// A text the system cannot convert is still shown, by the narrow box, as before.
TEST(Boxes, ATextThatCannotBeConvertedIsShownNarrow) {
    Testing::SystemRecorder recorder;
    wideBoxes.clear();
    Sys::Table().GetACP = WesternCodePage;
    Sys::Table().MessageBoxTimeoutW = RecordWideBox;
    Fault::Arm({.call = Fault::Call::MultiByteToWideChar, .error = ERROR_NO_UNICODE_TRANSLATION});
    Utils::ShowNoticeBox("Quovalinder", "Сортировка закончена.");
    Fault::Disarm();

    EXPECT_EQ(recorder.Record().boxes, (std::vector<Box>{{"Сортировка закончена.", "Quovalinder", kNoticeStyle}}));
    EXPECT_TRUE(wideBoxes.empty());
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
