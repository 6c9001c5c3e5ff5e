// The failure text of a call the sorter's own functions make to the system, in the library's
// shape: "Ошибка в функции "Name()".", what was not done and to which path, then the system's
// error text.
#pragma once

#include <cstdint>
#include <string>

#include "utils/error_text.h"

inline std::string CallFailureText(const char* function, const char* what, const std::string& path,
                                   std::uint32_t error) {
    return Utils::FailureText(std::string("Ошибка в функции \"") + function + "()\".", {what, path}, error);
}
