/*
 * Answers a first command-line word that asks for help or the version, and shows the answer.
 * RequestedUsageText matches the word and returns a finished text, or nothing when the word asks
 * for neither; ShowUsageText then sends that text to standard output through WriteTextLines, or to
 * a box. Which wording is returned depends on Sys::HelpWordsOfThisProgram, asked anew for each
 * text. The texts are constants, so no call relies on an earlier one.
 */
#include "usage.h"

#include <string_view>

#include "platform/sys.h"
#include "quovalinder_version.h"
#include "utils/boxes.h"
#include "utils/console.h"

namespace {

// The version macro is joined to the name by the preprocessor's rules for adjacent literals, so it
// must expand to a string literal, not a number.
constexpr char kVersionText[] = "Quovalinder " QUOVALINDER_VERSION_TEXT;
constexpr char kLinuxVersionText[] = "quovalinder " QUOVALINDER_VERSION_TEXT;

// The last line of a help text carries no "\n": WriteTextLines writes whatever follows the final
// newline as a line of its own, so a closing "\n" would add an empty one.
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

// Describes the same commands as the English text below; a change to an option belongs in both.
constexpr char kLinuxHelpInRussian[] =
    "quovalinder " QUOVALINDER_VERSION_TEXT "\n"
    "Сортирует по именам инструменты обзора рынка терминала МТ4 (файлы \"symbols.sel\").\n"
    "\n"
    "Запуск: quovalinder [режим] [каталог]\n"
    "  режим    \"debug\" — показывать каждый шаг; любое другое слово — только окна сообщений.\n"
    "  каталог  путь к каталогу сервера с файлом \"symbols.sel\", к каталогу \"history\",\n"
    "           к каталогу терминала, его каталогу данных или каталогу установки, или к каталогу\n"
    "           с каталогами данных терминалов; путь Linux или путь Windows (Z:\\...);\n"
    "           без него — текущий каталог.\n"
    "Путь к каталогу как единственное слово обрабатывается без показа шагов.\n"
    "Каталоги данных ищутся в префиксе Wine (WINEPREFIX), в котором лежит каталог:\n"
    "drive_c/users/<имя>/AppData/Roaming/MetaQuotes/Terminal.\n"
    "Пока терминал запущен, его файлы не изменяются.\n"
    "\n"
    "quovalinder -h, --help       эта справка\n"
    "quovalinder -V, --version    версия программы\n"
    "quovalinder --check [режим] [каталог]\n"
    "                             только проверка: какие файлы будут отсортированы; ничего не\n"
    "                             записывается; код выхода 1, если сортировать есть что\n"
    "quovalinder --all [режим]    все терминалы этого пользователя во всех префиксах Wine";

constexpr char kLinuxHelpInEnglish[] =
    "quovalinder " QUOVALINDER_VERSION_TEXT "\n"
    "Sorts the market watch lists of the MetaTrader 4 terminal (its \"symbols.sel\" files) by name.\n"
    "\n"
    "Usage: quovalinder [mode] [folder]\n"
    "  mode    \"debug\" shows every step; any other word shows only the message boxes.\n"
    "  folder  the path of a server folder holding \"symbols.sel\", of a \"history\" folder, of a\n"
    "          terminal's folder, data folder or installation folder, or of a folder of data\n"
    "          folders; a Linux path or a Windows one (Z:\\...); without it, the current folder.\n"
    "A folder's path as the only word is sorted without showing the steps.\n"
    "Data folders are looked for in the Wine prefix (WINEPREFIX) that holds the folder:\n"
    "drive_c/users/<name>/AppData/Roaming/MetaQuotes/Terminal.\n"
    "While a terminal runs, its files are left unchanged.\n"
    "\n"
    "quovalinder -h, --help       this help\n"
    "quovalinder -V, --version    the program's version\n"
    "quovalinder --check [mode] [folder]\n"
    "                             only a check: which files would be sorted; nothing is\n"
    "                             written; exit status 1 when any file would change\n"
    "quovalinder --all [mode]     every terminal of this user, in every Wine prefix";

// Every value but Windows gets the lower-case name here, whereas HelpText falls back to the
// Windows text. A new HelpWords value therefore has to be placed in both functions, or its help
// and version would disagree.
const char* VersionText() {
    return Sys::HelpWordsOfThisProgram() == Sys::HelpWords::Windows ? kVersionText : kLinuxVersionText;
}

// Compares characters, not pointers, and exactly: "-V" matches while "-v" does not.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    for (std::string_view candidate : words)
        if (word == candidate) return true;
    return false;
}

}  // namespace

std::string HelpText() {
    switch (Sys::HelpWordsOfThisProgram()) {
    case Sys::HelpWords::LinuxInRussian: return kLinuxHelpInRussian;
    case Sys::HelpWords::LinuxInEnglish: return kLinuxHelpInEnglish;
    default: return kHelpText;
    }
}

std::optional<std::string> RequestedUsageText(int argc, char* argv[]) {
    // Without a first word argv[1] is a null pointer, from which no string_view may be made, so
    // this test has to come before the comparisons.
    if (argc < 2) return std::nullopt;
    if (IsOneOf(argv[1], {"/?", "-h", "--help"})) return HelpText();
    if (IsOneOf(argv[1], {"--version", "-V"})) return VersionText();
    return std::nullopt;
}

void ShowUsageText(const char* caption, const std::string& text) {
    // The box gets the text as it stands; only the path through WriteTextLines converts it to the
    // user's character set.
    if (!Sys::KeepsStandardOutput()) {
        // Detaches the program from its console before the box opens, since the box waits for the
        // user and nothing will be written to the console.
        Sys::FreeConsole();
        Utils::ShowNoticeBox(caption, text);
        return;
    }
    WriteTextLines(text);
}

void WriteTextLines(const std::string& text) {
    // Read in a terminal, a pager or a file alike, so in the user's character set on each.
    const std::string shown = Sys::InUserCharacterSet(text);
    std::size_t begin = 0;
    // Conversion comes before the split, so the positions found are those of the converted text.
    // For "a\n\nb" the loop writes "a" (0 to 1) and an empty line (2 to 2), then stops with begin
    // at 3.
    for (std::size_t end; (end = shown.find('\n', begin)) != std::string::npos; begin = end + 1)
        Utils::Console::WriteLine(std::string_view(shown).substr(begin, end - begin));
    // The rest after the last newline, "b" in that example; an empty text still gives one empty
    // line.
    Utils::Console::WriteLine(std::string_view(shown).substr(begin));
}
