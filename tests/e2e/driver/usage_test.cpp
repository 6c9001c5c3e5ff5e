// How to use the program and its version, and the exit status that scripts read.
#include <gtest/gtest.h>

#include "child_process.h"
#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"
#include "terminal_tree.h"

namespace EndToEnd {
namespace {

const std::string kVersion = "Quovalinder 1.2.1";
const std::string kLinuxVersion = "quovalinder 1.2.1";

using UsageTest = TerminalTest;

// The exe's console is gone without trace mode, so it shows the text in a box; the Linux program
// prints it. Nothing is searched or written, even in a terminal's folder.
TEST_F(UsageTest, HelpAndVersionWordsShowTheirTextAndTouchNothing) {
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());
    for (const char* word : {"/?", "-h", "--help", "--version", "-V"}) {
        SCOPED_TRACE(word);
        const UserRun run = RunAsUser(Terminal(), {word});

        const std::string version = TheConfig().windows ? kVersion : kLinuxVersion;
        const std::string text = std::string(word).find('V') != std::string::npos || std::string(word) == "--version"
                                     ? version
                                     : "";
        EXPECT_EQ(run.status, 0);
        if (TheConfig().windows) {
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_EQ(run.boxes[0].caption, "Quovalinder");
            EXPECT_EQ(run.boxes[0].icon, "information");
            EXPECT_EQ(run.output, "");
            if (!text.empty()) EXPECT_EQ(run.boxes[0].text, text);
            else EXPECT_TRUE(run.boxes[0].text.starts_with(version + "\n")) << run.boxes[0].text;
        } else {
            EXPECT_TRUE(run.boxes.empty());
            if (!text.empty()) EXPECT_EQ(run.output, text + "\n");
            else EXPECT_TRUE(run.output.starts_with(version + "\n")) << run.output;
        }
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
    }
}

TEST_F(UsageTest, TheHelpNamesTheWordsAndTheFolders) {
    if (!TheConfig().windows) GTEST_SKIP() << "the Linux program's help speaks Linux: TheLinuxHelpSpeaksTheLanguageOfTheLocale";
    const UserRun run = RunAsUser(Scratch(), {"--help"});
    const std::string text = TheConfig().windows && !run.boxes.empty() ? run.boxes[0].text : run.output;
    for (const char* part : {"Запуск: Quovalinder [режим] [каталог]", "\"debug\"", "%APPDATA%\\MetaQuotes\\Terminal",
                             "--version, -V", "--check", "--all [режим]"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// What a user gets from an only first word: the usage for one that only an option can be, or
// "help"; the box of a place that is not there for an absolute path (for the Linux program /x
// is one); the preview's report for --check; a run for a mode word.
enum class Outcome { Usage, NoSuchFolder, Preview, Sorted };

struct FirstWord {
    std::string word;
    Outcome outcome;
};

// The usage, where each build shows it, and the status of a word it does not know.
void ExpectUsageOfAnUnknownWord(const UserRun& run) {
    if (TheConfig().windows) {
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, "Quovalinder");
        EXPECT_EQ(run.boxes[0].icon, "information");
        EXPECT_TRUE(run.boxes[0].text.starts_with(kVersion + "\nСортирует")) << run.boxes[0].text;
        EXPECT_EQ(run.status, 0);
    } else {
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(run.output.starts_with(kLinuxVersion + "\n")) << run.output;
        EXPECT_EQ(run.status, 2);
    }
}

// Each word alone, in the terminal's folder: the usage leaves every list as it was.
TEST_F(UsageTest, AFirstWordThatOnlyAnOptionCanBeSortsNothing) {
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());
    std::vector<FirstWord> words = {{"help", Outcome::Usage},    {"-help", Outcome::Usage}, {"--usage", Outcome::Usage},
                                    {"-n", Outcome::Usage},      {"--dry-run", Outcome::Usage},
                                    {"-x", Outcome::Usage},      {"--check", Outcome::Preview},
                                    {"debug", Outcome::Sorted},
                                    {"run", Outcome::Sorted},    {"", Outcome::Sorted}};
    const Outcome slashWord = TheConfig().windows ? Outcome::Usage : Outcome::NoSuchFolder;
    words.insert(words.end(), {{"/dry-run", slashWord}, {"/x", slashWord}});
    for (const FirstWord& first : words) {
        SCOPED_TRACE("\"" + first.word + "\"");
        const UserRun run = RunAsUser(Terminal(), {first.word});

        if (first.outcome == Outcome::Usage) {
            ExpectUsageOfAnUnknownWord(run);
            EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
        } else if (first.outcome == Outcome::Preview) {
            const std::string report = TheConfig().windows && !run.boxes.empty() ? run.boxes[0].text : run.output;
            EXPECT_TRUE(report.starts_with("Проверка файлов \"symbols.sel\": ни один файл не изменён.")) << report;
            EXPECT_EQ(run.status, TheConfig().windows ? 0 : 1);
            EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
        } else if (first.outcome == Outcome::NoSuchFolder) {
            EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(NoSuchFolder(first.word))});
            EXPECT_EQ(run.status, ExpectedStatus(run));
            EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
        } else {
            EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before)), "");
            for (const auto& [name, bytes] : before) WriteBytes(History() / name, bytes);
        }
    }
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t following = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                                                                    : lead >= 0xF0 && lead <= 0xF4 ? 3 : 9;
        if (following == 9 || i + following >= bytes.size()) return false;
        for (std::size_t next = 1; next <= following; ++next)
            if ((static_cast<unsigned char>(bytes[i + next]) & 0xC0) != 0x80) return false;
        const auto second = following ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        i += following + 1;
    }
    return true;
}

// The Linux program's help, piped as into a pager, in the language and the character set of the
// user's locale, with the words of Linux.
TEST_F(UsageTest, TheLinuxHelpSpeaksTheLanguageOfTheLocale) {
    if (TheConfig().windows) GTEST_SKIP() << "the exe shows its help in a box";
    const struct {
        const char* lang;
        const char* usage;
    } cases[] = {
        {"C.UTF-8", "Usage: quovalinder [mode] [folder]"},
        {"en_US.UTF-8", "Usage: quovalinder [mode] [folder]"},
        {"ru_RU.UTF-8", reinterpret_cast<const char*>(u8"Запуск: quovalinder [режим] [каталог]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const Launch launch{.words = {TheConfig().program.string(), "--help"},
                            .folder = Scratch(),
                            .output = Scratch() / "help.txt",
                            .errors = Scratch() / "errors.txt",
                            .environment = {std::string("LANG=") + c.lang, "LC_ALL=", "LC_CTYPE=", "LC_MESSAGES="}};
        EXPECT_EQ(RunToEnd(launch), 0);
        const std::string help = ReadBytes(launch.output);
        EXPECT_TRUE(IsUtf8(help)) << help;
        for (const char* part : {c.usage, "WINEPREFIX", "drive_c/users/", "quovalinder -V, --version"})
            EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
        for (const char* windowsWord : {"%APPDATA%", "Quovalinder ["}) EXPECT_EQ(help.find(windowsWord), std::string::npos);
        EXPECT_EQ(ReadBytes(launch.errors), "");
    }
}

// For scripts and cron: the Linux program ends with 1 after an error box, 0 after the notice; the
// exe has always ended with 0.
TEST_F(UsageTest, TheExitStatusTellsAnErrorBoxFromTheNotice) {
    std::filesystem::create_directories(Scratch() / "Documents");
    MakeSymbolFile(Server("Broker"), ThreeRecords());

    const UserRun refused = RunAsUser(Scratch() / "Documents", {});
    const UserRun sorted = RunAsUser(Terminal(), {});

    EXPECT_EQ(refused.boxes, std::vector<Box>{ErrorBox(kNotInTerminal)});
    EXPECT_EQ(refused.status, TheConfig().windows ? 0 : 1);
    EXPECT_EQ(sorted.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(sorted.status, 0);
}

// An absolute path as the only word that leads to no folder, a file of another name, and a
// symbols.sel dropped onto the program, started in a server folder whose list is out of order:
// only the dropped file's list is sorted, and a place that is not there is named as typed.
TEST_F(UsageTest, AnOnlyWordIsAPlaceThatIsThereOrIsNamedInABox) {
    MakeSymbolFile(Server("Current"), ThreeRecords());
    MakeSymbolFile(Server("Dropped"), ThreeRecords());
    WriteBytes(Server("Dropped") / "notes.txt", "");
    const FileSet before = SymbolFilesBelow(History());
    // A ? or * would match Dropped in a search: the word names no folder all the same.
    for (const std::filesystem::path& place : {Server("Missing"), Server("Dropped") / "notes.txt", Scratch() / "Missing/symbols.sel",
                                               Server("Dr?pped"), Server("Drop*")}) {
        SCOPED_TRACE(place.string());
        const UserRun run = RunAsUser(Server("Current"), {FolderWord(place)});

        EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(NoSuchFolder(FolderWord(place)))});
        EXPECT_EQ(run.status, ExpectedStatus(run));
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
    }

    const UserRun dropped = RunAsUser(Server("Current"), {FolderWord(Server("Dropped") / "symbols.sel")});

    EXPECT_EQ(dropped.boxes, std::vector<Box>{NoticeBox()});
    FileSet expected = before;
    expected["Dropped/symbols.sel"] = SortedSymbolFile(before.at("Dropped/symbols.sel"));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
}

// A folder dropped onto the program is its only word: in plain mode, whatever the folder's name.
TEST_F(UsageTest, ADroppedFolderIsTheStartFolderInPlainMode) {
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Scratch(), {FolderWord(History())});

    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before)), "");
}

}  // namespace
}  // namespace EndToEnd
