/*
 * Saves the language variables, replaces them and puts them back on destruction. The environment
 * belongs to the whole process, so objects must end in reverse order of their creation.
 */
#include "message_locale.h"

#include <cstdlib>
#include <iterator>

namespace Testing {

MessageLocale::MessageLocale(const char* all, const char* messages, const char* lang) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const char* saved = std::getenv(kNames[i]);
        // The value is copied because a later setenv may invalidate getenv's pointer; nullopt
        // keeps "unset" apart from "empty".
        saved_[i] = saved ? std::optional<std::string>(saved) : std::nullopt;
    }
    Set(std::array<const char*, 3>{all, messages, lang});
}

MessageLocale::~MessageLocale() {
    std::array<const char*, 3> saved{};
    for (std::size_t i = 0; i < std::size(kNames); ++i) saved[i] = saved_[i] ? saved_[i]->c_str() : nullptr;
    Set(saved);
}

void MessageLocale::Set(const std::array<const char*, 3>& values) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (values[i]) ::setenv(kNames[i], values[i], 1);
        else ::unsetenv(kNames[i]);
    }
}

}  // namespace Testing
