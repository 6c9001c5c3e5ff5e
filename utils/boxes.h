// Message boxes: the error boxes in which the entry point shows a caught failure text, and the
// notice box. Each returns once the user has closed the box; a box that cannot be shown is ignored.
#pragma once

#include <string>

namespace Utils {

void ShowErrorBox(const std::string& caption, const std::string& message);
void ShowErrorBox(const std::string& caption, const char* message);
void ShowUnknownErrorBox(const std::string& caption);
void ShowNoticeBox(const std::string& caption, const std::string& message);
// A notice that something was left undone, with the warning icon.
void ShowWarningBox(const std::string& caption, const std::string& message);

}  // namespace Utils
