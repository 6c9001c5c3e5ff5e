#include "usage.h"

#include <string_view>

#include "platform/sys.h"
#include "quovalinder_version.h"
#include "utils/boxes.h"
#include "utils/console.h"

namespace {

constexpr char kVersionText[] = "Quovalinder " QUOVALINDER_VERSION_TEXT;

constexpr char kHelpText[] =
    "Quovalinder " QUOVALINDER_VERSION_TEXT "\n"
    "Сортирует по именам инструменты обзора рынка терминала МТ4 (файлы \"symbols.sel\").\n"
    "\n"
    "Запуск: Quovalinder [режим] [каталог]\n"
    "  режим    \"debug\" — показывать каждый шаг в консоли; любое другое слово — без консоли.\n"
    "  каталог  каталог сервера с файлом \"symbols.sel\", каталог \"history\", каталог терминала,\n"
    "           его каталог данных или каталог установки, или каталог с каталогами данных\n"
    "           терминалов (%APPDATA%\\MetaQuotes\\Terminal); без него — текущий каталог.\n"
    "Каталог или файл \"symbols.sel\", перетащенный на приложение, обрабатывается без консоли.\n"
    "Пока терминал запущен, его файлы не изменяются.\n"
    "\n"
    "Quovalinder /?, -h, --help     эта справка\n"
    "Quovalinder --version, -V      версия приложения\n"
    "Quovalinder --check [режим] [каталог]\n"
    "                               только проверка: какие файлы будут отсортированы;\n"
    "                               ничего не записывается\n"
    "Quovalinder --all [режим]      все терминалы этого пользователя";

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    for (std::string_view candidate : words)
        if (word == candidate) return true;
    return false;
}

}  // namespace

std::string HelpText() { return kHelpText; }

std::optional<std::string> RequestedUsageText(int argc, char* argv[]) {
    if (argc < 2) return std::nullopt;
    if (IsOneOf(argv[1], {"/?", "-h", "--help"})) return HelpText();
    if (IsOneOf(argv[1], {"--version", "-V"})) return kVersionText;
    return std::nullopt;
}

void ShowUsageText(const char* caption, const std::string& text) {
    if (!Sys::KeepsStandardOutput()) {
        Sys::FreeConsole();
        Utils::ShowNoticeBox(caption, text);
        return;
    }
    WriteTextLines(text);
}

void WriteTextLines(const std::string& text) {
    // A terminal shows the program's code page only once it is told.
    constexpr UINT kConsoleCodePage = 1251;
    Sys::SetConsoleOutputCP(kConsoleCodePage);
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        Utils::Console::WriteLine(std::string_view(text).substr(begin, end - begin));
    Utils::Console::WriteLine(std::string_view(text).substr(begin));
}
