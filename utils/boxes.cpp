#include "boxes.h"

#include <sstream>

#include "platform/sys.h"

namespace Utils {
namespace {

constexpr UINT kBoxManner = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
constexpr UINT kErrorBoxStyle = kBoxManner | MB_ICONERROR;
constexpr UINT kNoticeBoxStyle = kBoxManner | MB_ICONINFORMATION;
constexpr UINT kWarningBoxStyle = kBoxManner | MB_ICONWARNING;
static_assert(kErrorBoxStyle == 0x52010 && kNoticeBoxStyle == 0x52040 && kWarningBoxStyle == 0x52030);

// No owner window, default language, no time-out: the box stays until the user closes it.
void ShowBox(const std::string& caption, const std::string& message, UINT style) {
    Sys::MessageBoxTimeoutA(nullptr, message.c_str(), caption.c_str(), style, 0, 0);
}

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& message) {
    ShowBox(caption, message, kErrorBoxStyle);
}

// The program's contract: the constant text reaches the box through a text stream.
void ShowErrorBox(const std::string& caption, const char* message) {
    std::ostringstream stream;
    stream << message;
    ShowBox(caption, stream.str(), kErrorBoxStyle);
}

void ShowUnknownErrorBox(const std::string& caption) {
    ShowBox(caption, "Неизвестная ошибка.", kErrorBoxStyle);
}

void ShowNoticeBox(const std::string& caption, const std::string& message) {
    ShowBox(caption, message, kNoticeBoxStyle);
}

void ShowWarningBox(const std::string& caption, const std::string& message) {
    ShowBox(caption, message, kWarningBoxStyle);
}

}  // namespace Utils
