// The language of system texts chosen for a test, as a user's environment chooses it.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace Testing {

// Sets the variables that choose the language of messages for the life of the object; nullptr
// leaves one unset.
class MessageLocale {
public:
    MessageLocale(const char* all, const char* messages, const char* lang);
    ~MessageLocale();
    MessageLocale(const MessageLocale&) = delete;
    MessageLocale& operator=(const MessageLocale&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    static void Set(const std::array<const char*, 3>& values);

    std::optional<std::string> saved_[3];
};

}  // namespace Testing
