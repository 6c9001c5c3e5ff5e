// The layer's system texts: English or Russian by the locale of messages, every code in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sys.h"
#include "support/linux/message_locale.h"
#include "support/platform_texts.h"

namespace {

using Testing::MessageLocale;

// Checks which language the system texts come in and that both wordings of a code fit each other.
// Each test puts a MessageLocale in place, asks for a text while it lives, and judges the language
// by the bytes: code page 1251 has the letters А to я at 0xC0 to 0xFF, while the English texts
// must stay below 0x80. Bytes are compared as unsigned, since a plain char may be negative.
bool HoldsCyrillic(const std::string& cp1251) {
    return std::any_of(cp1251.begin(), cp1251.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0xC0; });
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

TEST(LinuxSystemTexts, AreRussianWhenTheLocaleOfMessagesIs) {
    // The first value that is neither null nor empty decides, in the order all, messages, lang. So
    // C in all gives English although both others are Russian, and two empty strings let lang
    // decide. Only the language part counts: ru_UA is Russian, uk_UA is not.
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        bool russian;
    } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, "ru_UA.UTF-8", true},
        {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", true},
        {"ru_RU.CP1251", "en_US.UTF-8", "C", true},
        {"", "", "ru_RU.UTF-8", true},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", false},
        {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", false},
        {nullptr, nullptr, "uk_UA.UTF-8", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        const MessageLocale locale(c.all, c.messages, c.lang);
        const std::string text = Testing::SystemMessage(ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(HoldsCyrillic(text), c.russian) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                                  << " " << (c.lang ? c.lang : "-") << ": " << text;
    }
}

// The markers of inserts, in order: FormatMessageA gives them as they stand.
std::string Inserts(const std::string& text) {
    // A text with %1 and later %2 gives "%1%2"; one without a percent sign gives an empty string.
    std::string inserts;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        inserts += text.substr(at, 2);
    return inserts;
}

TEST(LinuxSystemTexts, EveryCodeHasAnEnglishAndARussianWording) {
    // Every code the layer sets or has a text for.
    const DWORD codes[] = {
        ERROR_SUCCESS, 1, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES,
        ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_NO_MORE_FILES,
        ERROR_WRITE_PROTECT, ERROR_GEN_FAILURE, ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF, ERROR_FILE_EXISTS,
        ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME,
        ERROR_NEGATIVE_SEEK, ERROR_ALREADY_EXISTS, ERROR_FILENAME_EXCED_RANGE, ERROR_DIRECTORY,
        ERROR_MR_MID_NOT_FOUND, ERROR_IO_DEVICE, ERROR_INVALID_WINDOW_HANDLE,
    };
    for (const DWORD code : codes) {
        std::string english;
        std::string russian;
        {
            // Each locale has its own block, so the English one is gone before the Russian one is
            // set.
            const MessageLocale locale(nullptr, nullptr, "C.UTF-8");
            english = Testing::SystemMessage(code);
        }
        {
            const MessageLocale locale(nullptr, nullptr, "ru_RU.UTF-8");
            russian = Testing::SystemMessage(code);
        }
        EXPECT_TRUE(english.size() > 2 && IsAscii(english) && english.ends_with(".\r\n")) << code << ": " << english;
        EXPECT_TRUE(HoldsCyrillic(russian) && russian.ends_with(".\r\n")) << code << ": " << russian;
        // The same markers in the same order let a caller fill in either wording with the same
        // arguments.
        EXPECT_EQ(Inserts(russian), Inserts(english)) << code;
    }
}

}  // namespace
