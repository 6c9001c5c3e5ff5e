/*
 * Calls RunProgram inside the test process with chosen words and checks what a user would meet:
 * the exit status, the boxes, the console output, and the bytes of symbols.sel left on disk. A
 * test that needs folders builds them in a temporary tree before it starts a SystemRecorder, so
 * that the recorder is in place for the run it is asked about. Where the Windows exe and the Linux
 * program differ, the expected value comes from Sys or from UsageShown and AsShown, and one test
 * body serves both builds.
 */
#include "app/run.h"
#include "app/usage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/platform_texts.h"
#include "support/recorder.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"

namespace {

// Both banners are 111 characters long; the trace test measures the first and the last line of the
// output against that number.
const std::string kStartBanner =
    "==== START ====================================== Quovalinder ====================================== START ====";
const std::string kEndBanner =
    "==== END ======================================== Quovalinder ======================================== END ====";
const std::string kPrompt = "Для продолжения нажать на \"ENTER\".";
const std::string kNotInTerminal = "Приложение находится не в каталогах терминала МТ4.";
constexpr unsigned kErrorStyle = 0x52010;
// The one box of a sorting run that succeeds. The tests compare the whole list of boxes with it,
// so a second box fails them too.
const Testing::Box kClosingNotice{"Сортировка закончена.", "Quovalinder", 0x52040};

// Builds the arguments as main receives them: the program's name, the words, and a closing null
// that the count leaves out. RunWith({"debug", path}) passes a count of 3 and four pointers.
int RunWith(const std::vector<std::string>& words) {
    std::vector<std::string> storage{"quovalinder"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers are taken only after storage has its final size, since a later insert could
    // move the strings. The loop variable has to be a reference: a pointer into a copy would
    // dangle after its turn.
    for (std::string& word : storage) argv.push_back(word.data());
    argv.push_back(nullptr);
    return RunProgram(static_cast<int>(storage.size()), argv.data());
}

// An error box has "Quovalinder.exe" for its title, while the closing notice has "Quovalinder".
Testing::Box ErrorBox(const std::string& text) { return {text, "Quovalinder.exe", kErrorStyle}; }

struct ModeCase {
    std::vector<std::string> words;
    // Whether the run is expected to keep its console and write the trace there.
    bool trace;
};

// GoogleTest finds this overload through the argument's type and uses it to name the case in a
// failure. No word at all and an empty word print differently, and words[0] is not touched when
// there is none.
void PrintTo(const ModeCase& mode, std::ostream* stream) {
    *stream << (mode.words.empty() ? "(no word)" : "\"" + mode.words[0] + "\"");
}

class ModeTest : public testing::TestWithParam<ModeCase> {};

// The run starts from the current folder, a foreign one, so that every mode ends the same way.
TEST_P(ModeTest, TheModeWordDecidesTheConsole) {
    Testing::TempTree tree;
    tree.MakeFolder("Elsewhere");
    // Declared after the tree and so destroyed before it: the guard is gone by the time the tree
    // that holds its folder goes.
    const Testing::CurrentFolderGuard inElsewhere(tree.Native("Elsewhere"));
    const Testing::SystemRecorder recorder;

    // No case names a folder, so the start is the current one, which lies outside a terminal: both
    // kinds of mode end with the same error and the same box, and only the console tells them
    // apart.
    EXPECT_EQ(RunWith(GetParam().words), Sys::ExitStatusAfterError());

    const Testing::SystemRecord& record = recorder.Record();
    EXPECT_EQ(record.titles, std::vector<std::string>{"Quovalinder"});
    EXPECT_EQ(record.boxes, std::vector<Testing::Box>{ErrorBox(kNotInTerminal)});
    if (GetParam().trace) {
        EXPECT_EQ(record.freeConsoles, 0);
        EXPECT_EQ(record.keyReads, 2);
        EXPECT_EQ(record.codePages, std::vector<unsigned>{1251});
        // The part after the bar is the same text as the title recorded above; a change of the
        // title has to be made in both expectations.
        EXPECT_EQ(record.windowSearches, std::vector<std::string>{"ConsoleWindowClass|Quovalinder"});
        EXPECT_EQ(record.topmostCalls, 1);
        EXPECT_TRUE(recorder.Output().starts_with(kStartBanner + "\n" + kPrompt + "\n"));
        // The line breaks and quotes around the path make sure that it stands on a line of its
        // own, not inside a longer path.
        EXPECT_NE(recorder.Output().find("\n\"" + tree.Path("Elsewhere") + "\"\n"), std::string::npos);
        EXPECT_TRUE(recorder.Output().ends_with("\n" + kEndBanner + "\n"));
    } else {
        EXPECT_EQ(record.freeConsoles, 1);
        EXPECT_EQ(record.keyReads, 0);
        EXPECT_TRUE(record.codePages.empty());
        EXPECT_TRUE(record.windowSearches.empty());
        EXPECT_EQ(record.topmostCalls, 0);
        EXPECT_EQ(recorder.Output(), "");
    }
}

// A word asks for the trace when it begins with "debug" in any mix of capitals: "debugX" does,
// "DEBU" is too short and "XDEBUG" begins otherwise. The last two cases keep an empty word apart
// from no word.
INSTANTIATE_TEST_SUITE_P(Words, ModeTest,
                         testing::Values(ModeCase{{"debug"}, true}, ModeCase{{"Debug"}, true},
                                         ModeCase{{"DEBUG"}, true}, ModeCase{{"debugX"}, true},
                                         ModeCase{{"XDEBUG"}, false}, ModeCase{{"DEBU"}, false},
                                         ModeCase{{""}, false}, ModeCase{{}, false}));

// A first word that only an option can be, or "help", shows how to use the program and sorts
// nothing, even in a server folder whose list is out of order; the mode words keep their meaning.
struct FirstWordCase {
    std::string word;
    // True when the word passes as a mode word and the run goes on to sort the list of the current
    // folder.
    bool sorts;
};

void PrintTo(const FirstWordCase& first, std::ostream* stream) { *stream << "\"" << first.word << "\""; }

class FirstWordTest : public testing::TestWithParam<FirstWordCase> {};

// The usage where the build shows it: on standard output, or in the exe's box.
std::string UsageShown(const Testing::SystemRecorder& recorder) {
    if (Sys::KeepsStandardOutput()) return recorder.Output();
    // With no box shown this gives an empty text, so that the comparison with the usage fails
    // instead of reading past the end of the list.
    return recorder.Record().boxes.empty() ? "" : recorder.Record().boxes[0].text;
}

// A text as the build shows it: on standard output in the user's character set, line by line; in
// the exe's box as it is.
std::string AsShown(const std::string& text) {
    return Sys::KeepsStandardOutput() ? Sys::InUserCharacterSet(text) + "\n" : text;
}

TEST_P(FirstWordTest, AnUnknownOptionShowsTheUsageAndSortsNothing) {
    Testing::TempTree tree;
    // The two records stand in reverse order, so a sort has to change the bytes, and an unchanged
    // file shows that none took place.
    const std::string unsorted = Testing::SymbolFileBytes(Testing::MakeRecords({"GBPUSD", "EURUSD"}));
    tree.MakeFolder("Server");
    tree.MakeFile("Server\\symbols.sel", unsorted);
    const Testing::CurrentFolderGuard inServer(tree.Native("Server"));
    const Testing::SystemRecorder recorder;

    const int status = RunWith({GetParam().word});

    const std::string file = tree.ReadFile("Server\\symbols.sel");
    if (GetParam().sorts) {
        // It is enough here that the file changed; SuccessfulRunTest compares the sorted bytes
        // themselves.
        EXPECT_NE(file, unsorted);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{kClosingNotice});
        return;
    }
    EXPECT_EQ(file, unsorted);
    EXPECT_EQ(status, Sys::ExitStatusAfterUnknownWord());
    EXPECT_EQ(UsageShown(recorder), AsShown(HelpText()));
    // UsageShown looks at the first box alone, so the count is what catches a second box in the
    // exe, or any box where the usage belongs on standard output.
    EXPECT_EQ(recorder.Record().boxes.size(), Sys::KeepsStandardOutput() ? 0u : 1u);
}

// A function rather than a fixed list, because the words with a slash depend on the platform.
// "help" counts in any mix of capitals but only as the whole word, so "helper" sorts; a lone "-"
// already counts as an option.
std::vector<FirstWordCase> FirstWords() {
    std::vector<FirstWordCase> words = {{"help", false},   {"HELP", false},  {"Help", false}, {"-help", false},
                                        {"--usage", false}, {"-n", false},    {"--dry-run", false},
                                        {"-x", false},     {"-", false},     {"debug", true}, {"run", true},
                                        {"", true},        {"helper", true}, {"XDEBUG", true}};
    // The exe takes /x as a switch, as Windows programs do; the Linux program takes it for a path.
    if (!Sys::SlashBeginsAPath()) words.insert(words.end(), {{"/dry-run", false}, {"/x", false}, {"/X", false}});
    return words;
}

INSTANTIATE_TEST_SUITE_P(Words, FirstWordTest, testing::ValuesIn(FirstWords()));

// After --check and --all the next word is the first word as far as the rule goes: one that
// only an option can be is not known either, and nothing is searched.
TEST(OptionsTest, AWordAfterTheOptionsThatOnlyAnOptionCanBeShowsTheUsage) {
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--check", "-n"}, {"--all", "--dry-run"}, {"--check", "--all", "help"}, {"--all", "--help"}}) {
        // In each row the last word is the one that must be refused, so it names the row in a
        // failure.
        SCOPED_TRACE(words.back());
        const Testing::SystemRecorder recorder;

        EXPECT_EQ(RunWith(words), Sys::ExitStatusAfterUnknownWord());

        EXPECT_EQ(UsageShown(recorder), AsShown(HelpText()));
        // A run that goes ahead sets one title, as ModeTest expects; here there is none, so the
        // usage has to be shown before the title is set.
        EXPECT_EQ(recorder.Record().titles, std::vector<std::string>{});
    }
}

// An only word that is an absolute path, as Explorer gives a folder or a file dropped onto the
// program: a folder, or a symbols.sel for its server folder, is sorted; anything else is named
// in an error box, and the list of the current folder is left alone.
struct OnlyWordCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits
    // and underscores, without spaces.
    const char* name;
    const char* place;  // in the tree
    bool sorts;
};

void PrintTo(const OnlyWordCase& only, std::ostream* stream) { *stream << only.name; }

class OnlyWordTest : public testing::TestWithParam<OnlyWordCase> {};

TEST_P(OnlyWordTest, NamesTheStartOrIsRefused) {
    Testing::TempTree tree;
    const std::string unsorted = Testing::SymbolFileBytes(Testing::MakeRecords({"GBPUSD", "EURUSD"}));
    // Both folders get the same unsorted list. A run that overlooked the word and fell back to the
    // current folder would change the list in Current and be noticed.
    for (const char* server : {"Current", "Dropped"}) {
        tree.MakeFolder(server);
        tree.MakeFile(std::string(server) + "\\symbols.sel", unsorted);
    }
    // The file exists, so the case that names it is refused for its name and not because nothing
    // is there.
    tree.MakeFile("Dropped\\notes.txt", "");
    const Testing::CurrentFolderGuard inCurrent(tree.Native("Current"));
    const Testing::SystemRecorder recorder;

    const std::string word = tree.Path(GetParam().place);
    const int status = RunWith({word});

    EXPECT_EQ(tree.ReadFile("Current\\symbols.sel"), unsorted);
    // Checks both directions at once: the dropped list changes exactly when the case expects a
    // sort, and stays as it was when a missing path is given.
    EXPECT_EQ(tree.ReadFile("Dropped\\symbols.sel") != unsorted, GetParam().sorts);
    EXPECT_EQ(recorder.Output(), "");
    if (GetParam().sorts) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{kClosingNotice});
    } else {
        EXPECT_EQ(status, Sys::ExitStatusAfterError());
        // The box repeats the word as it was given: for "Missing\\symbols.sel" it names the file's
        // path, not the folder's.
        EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{ErrorBox("Нет такого каталога:\n" + word)});
    }
}

INSTANTIATE_TEST_SUITE_P(Places, OnlyWordTest,
                         testing::Values(OnlyWordCase{"Folder", "Dropped", true},
                                         OnlyWordCase{"FolderWithABackslash", "Dropped\\", true},
                                         OnlyWordCase{"SymbolsSel", "Dropped\\symbols.sel", true},
                                         OnlyWordCase{"SymbolsSelInCapitals", "Dropped\\SYMBOLS.SEL", true},
                                         OnlyWordCase{"MissingFolder", "Missing", false},
                                         OnlyWordCase{"MissingSymbolsSel", "Missing\\symbols.sel", false},
                                         OnlyWordCase{"FileOfAnotherName", "Dropped\\notes.txt", false}),
                         [](const testing::TestParamInfo<OnlyWordCase>& only) { return std::string(only.param.name); });

// The preview reads every list and writes none: the report says which lists a run would sort,
// where the user reads it (standard output, or the exe's information box), and the Linux
// program's status says whether any would change.
TEST(PreviewTest, TellsWhichListsWouldChangeAndWritesNothing) {
    Testing::TempTree tree;
    const std::string unsorted = Testing::SymbolFileBytes(Testing::MakeRecords({"GBPUSD", "EURUSD", "AUDCAD"}));
    const std::string sorted = Testing::SymbolFileBytes(Testing::MakeRecords({"AUDCAD", "EURUSD"}));
    // Gamma gets no symbols.sel. The expected report leaves it out and counts one list of each
    // kind.
    for (const char* server : {"Alpha", "Beta", "Gamma"}) tree.MakeFolder(std::string("history\\") + server);
    tree.MakeFile("history\\Alpha\\symbols.sel", unsorted);
    tree.MakeFile("history\\Beta\\symbols.sel", sorted);
    const std::string history = tree.Path("history");
    const Testing::SystemRecorder recorder;

    EXPECT_EQ(RunWith({"--check", "run", history}), Sys::ExitStatusOfListsToSort());

    EXPECT_EQ(tree.ReadFile("history\\Alpha\\symbols.sel"), unsorted);
    EXPECT_EQ(tree.ReadFile("history\\Beta\\symbols.sel"), sorted);
    // Not even Alpha, which the report says would be sorted, may have a backup beside it after a
    // preview.
    for (const char* name : {"Alpha", "Beta"})
        EXPECT_FALSE(std::filesystem::exists(tree.Native(std::string("history\\") + name + "\\symbols.sel.sorting-backup")));
    // The text has no line break at its end; AsShown adds the one that standard output gets. The
    // numbers of records, 3 and 2, are those of the lists made above.
    const std::string report =
        "Проверка файлов \"symbols.sel\": ни один файл не изменён.\n"
        "\n"
        "Будут отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 1):\n"
        "\"" + history + "\\Alpha\" (записей: 3)\n"
        "\n"
        "Уже отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 1):\n"
        "\"" + history + "\\Beta\" (записей: 2)";
    if (Sys::KeepsStandardOutput()) {
        EXPECT_EQ(recorder.Output(), AsShown(report));
        EXPECT_TRUE(recorder.Record().boxes.empty());
    } else {
        // The same title and style as the closing notice, not those of an error box.
        EXPECT_EQ(recorder.Record().boxes, (std::vector<Testing::Box>{{report, "Quovalinder", 0x52040}}));
    }
}

// A box names the first ten lists of a kind and how many more there are; standard output all.
TEST(PreviewTest, ABoxNamesTheFirstListsAndCountsTheRest) {
    Testing::TempTree tree;
    const std::string sorted = Testing::SymbolFileBytes(Testing::MakeRecords({"AUDCAD", "EURUSD"}));
    // Makes twelve servers, S10 to S21. Two digits throughout keep the order of the names the same
    // as the order of the numbers, so S19 is the tenth and S20 the eleventh.
    for (int server = 10; server < 22; ++server) {
        const std::string folder = "history\\S" + std::to_string(server);
        tree.MakeFolder(folder);
        tree.MakeFile(folder + "\\symbols.sel", sorted);
    }
    const Testing::SystemRecorder recorder;

    // Every list is in order already, so the status is 0 on both builds.
    EXPECT_EQ(RunWith({"--check", "run", tree.Path("history")}), 0);

    const std::string shown = Sys::KeepsStandardOutput() ? recorder.Output() : recorder.Record().boxes.at(0).text;
    EXPECT_NE(shown.find(AsShown("(всего: 12):")), std::string::npos) << shown;
    EXPECT_NE(shown.find(AsShown("\\S19\" (записей: 2)")), std::string::npos) << shown;
    // S20 is missing exactly when a box shows the report. The text searched for does not go
    // through AsShown, because the line break added there would never match in the middle of a
    // line.
    EXPECT_EQ(shown.find("\\S20\"") == std::string::npos, !Sys::KeepsStandardOutput()) << shown;
    EXPECT_EQ(shown.ends_with("\n… и ещё 2."), !Sys::KeepsStandardOutput()) << shown;
}

// A failure of each kind the run tells apart, each brought about by its real cause.
struct FailureCase {
    // Only printed, not made into a test name, so it may hold spaces and brackets.
    const char* title;
    void (*makeTree)(Testing::TempTree&);
    const char* start;
    // Empty when the tree alone brings the failure about.
    std::optional<Fault::Plan> fault;
    // Takes the tree because an expected text can hold its paths or an error code found by a
    // search in it. Like makeTree it is a plain function pointer, so the lambdas in the table
    // cannot capture anything.
    std::string (*expectedText)(const Testing::TempTree&);
};

void PrintTo(const FailureCase& failure, std::ostream* stream) { *stream << failure.title; }

const FailureCase kFailures[] = {
    {"fixed text (char*)", [](Testing::TempTree& tree) { tree.MakeFolder("Elsewhere"); }, "Elsewhere", std::nullopt,
     [](const Testing::TempTree&) { return kNotInTerminal; }},
    {"library text (string)", [](Testing::TempTree& tree) { tree.MakeFolder("MetaTrader 4\\config"); },
     "MetaTrader 4", std::nullopt,
     [](const Testing::TempTree& tree) {
         // The terminal folder has "config" but no "history", so the search fails. The code is
         // found out while the test runs, for the same path, and not written down as a fixed
         // number.
         const DWORD code = Testing::SearchError(tree.Path("MetaTrader 4") + "\\history\\*");
         return "\nОшибка в методе \"Utils::MainFiles::GetList()\".\nНе получен системный дескриптор поиска.\n"
                "\nLast Error " +
                std::to_string(code) + ".\n" + Testing::SystemMessage(code) + "\n";
     }},
    {"anything else (no memory for the records)",
     [](Testing::TempTree& tree) {
         // The folder and its list are complete, which leaves the armed fault as the cause of the
         // failure.
         tree.MakeFolder("history\\Alpha");
         tree.MakeFile("history\\Alpha\\symbols.sel", Testing::SymbolFileBytes(Testing::MakeRecords({"GBPUSD", "EURUSD"})));
     },
     "history", Fault::Plan{.call = Fault::Call::Allocate, .nth = 1, .error = ERROR_NOT_ENOUGH_MEMORY},
     [](const Testing::TempTree&) { return std::string("Неизвестная ошибка."); }},
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, OneErrorBoxThenTheEndStep) {
    const FailureCase& failure = GetParam();
    // Each mode gets a new tree and a new recorder, so the second run inherits nothing from the
    // first.
    for (const char* mode : {"plain", "debug"}) {
        SCOPED_TRACE(mode);
        Testing::TempTree tree;
        failure.makeTree(tree);
        // Worked out before the recorder starts and the fault is armed, so that its own search and
        // allocations neither show up in the record nor use up the fault.
        const std::string expectedText = failure.expectedText(tree);
        const Testing::SystemRecorder recorder;

        if (failure.fault) Fault::Arm(*failure.fault);
        const int status = RunWith({mode, tree.Path(failure.start)});
        // Disarmed straight after the run, before the expectations allocate anything of their own.
        Fault::Disarm();

        EXPECT_EQ(status, Sys::ExitStatusAfterError());
        EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{ErrorBox(expectedText)});
        const bool trace = std::string(mode) == "debug";
        EXPECT_EQ(recorder.Record().keyReads, trace ? 2 : 0);
        // A traced run writes its end banner after a failure as well, and a plain run never does.
        EXPECT_EQ(recorder.Output().ends_with("\n" + kEndBanner + "\n"), trace);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailureTest, testing::ValuesIn(kFailures));

// A terminal whose two server folders each hold a file in reverse order.
class SuccessfulRunTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* server : {"Alpha", "Beta"}) tree_.MakeFolder(Folder(server));
        tree_.MakeFile(File("Alpha"), Testing::SymbolFileBytes(alpha_));
        tree_.MakeFile(File("Beta"), Testing::SymbolFileBytes(beta_));
        // A folder outside the terminal, for the test that passes it as a word to be ignored.
        tree_.MakeFolder("Elsewhere");
    }

    static std::string Folder(const std::string& server) { return "MetaTrader 4\\history\\" + server; }
    static std::string File(const std::string& server) { return Folder(server) + "\\symbols.sel"; }

    void ExpectEveryFileSorted() const {
        // Each list has two records in reverse order, so the sorted file is the same two swapped:
        // EURUSD before GBPUSD here. The comparison covers the whole file, so a changed byte
        // inside a record fails it too.
        EXPECT_EQ(tree_.ReadFile(File("Alpha")), Testing::SymbolFileBytes({alpha_[1], alpha_[0]}));
        EXPECT_EQ(tree_.ReadFile(File("Beta")), Testing::SymbolFileBytes({beta_[1], beta_[0]}));
    }

    Testing::TempTree tree_;
    const SymbolList alpha_ = Testing::MakeRecords({"GBPUSD", "EURUSD"});
    const SymbolList beta_ = Testing::MakeRecords({"USDJPY", "AUDCAD"});
};

TEST_F(SuccessfulRunTest, APlainRunSortsEveryServerFolderAndShowsOnlyTheClosingNotice) {
    const Testing::SystemRecorder recorder;

    // The start is the terminal's own folder, so the run has to find both server folders under
    // "history" by itself.
    EXPECT_EQ(RunWith({"plain", tree_.Path("MetaTrader 4")}), 0);

    ExpectEveryFileSorted();
    // One notice for the whole run, not one for each server folder.
    EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(recorder.Record().keyReads, 0);
    EXPECT_EQ(recorder.Output(), "");
}

TEST_F(SuccessfulRunTest, WordsAfterTheFolderAreIgnored) {
    const Testing::SystemRecorder recorder;

    // Either extra word would show if it were used: "Elsewhere" is no terminal folder and would
    // end in an error, and "debug" would bring the trace to the output.
    EXPECT_EQ(RunWith({"plain", tree_.Path("MetaTrader 4"), tree_.Path("Elsewhere"), "debug"}), 0);

    ExpectEveryFileSorted();
    EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{kClosingNotice});
    EXPECT_EQ(recorder.Output(), "");
}

// Gives the lines that end with a line break; text after the last break is dropped, so "a\nb"
// gives only "a". The trace ends with a break, which makes its end banner the last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(TraceRunTest, WritesTheWholeRunToTheConsole) {
    Testing::TempTree tree;
    // The server folder has no symbols.sel. The run reports the missing file in the trace, yet
    // ends with status 0 and the closing notice.
    tree.MakeFolder("history\\Alpha");
    const std::string history = tree.Path("history");
    const std::string file = history + "\\Alpha\\symbols.sel";
    const Testing::SystemRecorder recorder;

    EXPECT_EQ(RunWith({"debug", history}), 0);

    // The whole output is compared, so a line that is added, lost or moved anywhere in the trace
    // fails the test.
    EXPECT_EQ(recorder.Output(),
              kStartBanner + "\n" + kPrompt + "\n" +
                  "Путь к текущему каталогу:\n\"" + history + "\"\n"
                  "Контроллируем наличие файла \"symbols.sel\" в текущем каталоге.\n"
                  "Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.\n"
                  "\n" + std::string(111, '=') + "\nТекущий файл:\n" + file + "\n"
                  "\nФайл не найден по пути:\n\"" + file + "\"\n\n\n" +
                  kEndBanner + "\n");
    const std::vector<std::string> lines = Lines(recorder.Output());
    // Stops the test here when there are no lines, since front() and back() of an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().size(), 111u);
    EXPECT_EQ(lines.back().size(), 111u);
    EXPECT_EQ(recorder.Record().boxes, std::vector<Testing::Box>{kClosingNotice});
}

}  // namespace
