// The calls the sorter's own functions make to the system, checked in one bracket: the last error
// cleared before the call and read right after it, before any destructor can change it; and the
// failure text of such a call in the library's shape: "Ошибка в функции "Name()".", what was not
// done and to which path, then the system's error text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys.h"
#include "utils/error_text.h"

inline std::string CallFailureText(const char* function, const char* what, const std::string& path,
                                   std::uint32_t error) {
    return Utils::FailureText(std::string("Ошибка в функции \"") + function + "()\".", {what, path}, error);
}

// What a call returned and, when failed(result) says it failed, the last error it left.
template <class Result>
struct CallOutcome {
    Result result;
    bool failed;
    DWORD error;  // 0 when the call succeeded
};

template <class Call, class Failed>
auto CallReadingLastError(Call call, Failed failed) -> CallOutcome<decltype(call())> {
    Sys::SetLastError(0);
    const auto result = call();
    if (!failed(result)) return {result, false, 0};
    const DWORD error = Sys::GetLastError();
    return {result, true, error};
}

// The call's result; a failure is thrown as its text, function naming the sorter's function that
// made the call.
template <class Call, class Failed>
auto CheckedCall(const char* function, const char* what, const std::string& path, Call call, Failed failed) {
    const auto outcome = CallReadingLastError(call, failed);
    if (outcome.failed) throw CallFailureText(function, what, path, outcome.error);
    return outcome.result;
}

// A call that returns whether it succeeded.
template <class Call>
void CheckedCall(const char* function, const char* what, const std::string& path, Call call) {
    CheckedCall(function, what, path, call, [](BOOL done) { return !done; });
}
