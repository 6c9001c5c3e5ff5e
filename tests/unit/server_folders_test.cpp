/*
 * Builds folder trees on disk and checks which server folders discovery finds from a start folder,
 * or how it refuses. A table of layouts drives one parameterised test, which makes the folders and
 * files of a row, runs the search and compares the result. Each search goes through one helper
 * that turns a thrown refusal into a value, so results and failures are compared side by side. The
 * separate tests cover the choice of the start folder, a failed listing and the trace output.
 */
#include "app/server_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/platform_texts.h"
#include "support/recorder.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

// This text and the next are the refusals thrown as a char*; a failed listing arrives in the other
// form, as text.
const std::string kNotInTerminal = "Приложение находится не в каталогах терминала МТ4.";
const std::string kNoServerFolders = "Отсутствуют каталоги серверов.";

// How one discovery ended: the folders it returned, or what it threw and in which form.
struct Outcome {
    // Stays empty when discovery throws, because the assignment in Discover() is then never
    // reached.
    ServerFolderList folders;
    Testing::Thrown thrown;
};

Outcome Discover(const std::optional<std::string>& folderWord, bool trace = false) {
    // The texts and the listing are new for each call, so nothing carries over from one discovery
    // to the next.
    DiscoveryTexts texts;
    Utils::FolderList listing;
    Outcome outcome;
    outcome.thrown =
        Testing::CatchThrown([&] { outcome.folders = FindServerFolders(folderWord, Testing::TraceFor(trace), texts, listing); });
    return outcome;
}

// One terminal layout, the start folder within it, and what discovery must make of it.
struct LayoutCase {
    const char* title;
    // Made before the files; the folder of each file is made as well, so it need not be repeated
    // here.
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string start;                  // relative to the tree; a trailing backslash is kept
    std::vector<std::string> expected;  // relative to the tree
    std::optional<std::string> failure;  // the char* text, when discovery refuses the folder
};

// The test framework finds this overload through the type's namespace and prints the title in
// place of the raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* stream) { *stream << layout.title; }

// The rows fix an order of decisions. A symbols.sel file in the start folder makes it a server
// folder whatever its name; only then does the name count, "history" or one containing "Trade",
// both with exact letter case. Below a terminal the result always spells "history" in small
// letters, even where the disk has "History". Files and "downloads" are left out, and if nothing
// remains the refusal is the one about missing servers.
const LayoutCase kLayouts[] = {
    {"server folder holding symbols.sel", {"Srv\\inner"}, {"Srv\\symbols.sel"}, "Srv", {"Srv"}, std::nullopt},
    {"history holding symbols.sel is a server folder",
     {"history\\Alpha"}, {"history\\symbols.sel"}, "history", {"history"}, std::nullopt},
    {"terminal holding symbols.sel is a server folder",
     {"MetaTrader 4\\history\\Alpha"}, {"MetaTrader 4\\symbols.sel"}, "MetaTrader 4", {"MetaTrader 4"}, std::nullopt},
    {"foreign folder holding symbols.sel is a server folder",
     {}, {"Elsewhere\\symbols.sel"}, "Elsewhere", {"Elsewhere"}, std::nullopt},
    {"history lists its sub-folders", {"history\\Alpha", "history\\Beta"}, {}, "history",
     {"history\\Alpha", "history\\Beta"}, std::nullopt},
    {"server folders stand in order without regard to case", {"history\\gamma", "history\\Beta", "history\\alpha"}, {},
     "history", {"history\\alpha", "history\\Beta", "history\\gamma"}, std::nullopt},
    {"a terminal's History is its history", {"MetaTrader 4\\History\\Alpha"}, {}, "MetaTrader 4",
     {"MetaTrader 4\\history\\Alpha"}, std::nullopt},
    {"trailing backslash is dropped", {"history\\Alpha"}, {}, "history\\", {"history\\Alpha"}, std::nullopt},
    {"terminal lists its history", {"MetaTrader 4\\history\\Alpha", "MetaTrader 4\\history\\Beta"}, {},
     "MetaTrader 4", {"MetaTrader 4\\history\\Alpha", "MetaTrader 4\\history\\Beta"}, std::nullopt},
    {"Trade anywhere in the name", {"xTradex\\history\\Alpha"}, {}, "xTradex", {"xTradex\\history\\Alpha"}, std::nullopt},
    {"a folder named symbols.sel is no file", {"history\\Alpha", "history\\symbols.sel"}, {}, "history",
     {"history\\Alpha", "history\\symbols.sel"}, std::nullopt},
    {"files among the server folders are ignored", {"history\\Beta"},
     {"history\\Alpha.txt", "history\\Gamma"}, "history", {"history\\Beta"}, std::nullopt},
    {"Downloads is a server folder, downloads is not", {"history\\Downloads", "history\\downloads"}, {}, "history",
     {"history\\Downloads"}, std::nullopt},
    // On Windows these names are made as downloads itself.
    {"downloads with dots and spaces at its end is downloads",
     {"history\\Alpha", "history\\downloads.", "history\\downloads ", "history\\downloads. ."}, {}, "history",
     {"history\\Alpha"}, std::nullopt},
    {"History is not history", {"History\\Alpha"}, {}, "History", {}, kNotInTerminal},
    {"metatrader 4 is no terminal", {"metatrader 4\\history\\Alpha"}, {}, "metatrader 4", {}, kNotInTerminal},
    {"a server folder without the file is foreign", {"Srv\\symbols.sel"}, {}, "Srv", {}, kNotInTerminal},
    {"only downloads", {"history\\downloads"}, {"history\\symbols.txt"}, "history", {}, kNoServerFolders},
    {"empty history", {"MetaTrader 4\\history"}, {}, "MetaTrader 4", {}, kNoServerFolders},
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {
protected:
    Testing::TempTree tree_;
};

// The tree's paths carry no trailing backslash; a start that has one gets it back.
std::string StartWord(const Testing::TempTree& tree, const std::string& start) {
    // For "history\" the tree gives the path without its end, and the backslash is put back so
    // that discovery itself has to drop it.
    return start.ends_with('\\') ? tree.Path(start) + "\\" : tree.Path(start);
}

TEST_P(LayoutTest, FindsTheServerFoldersOrRefuses) {
    const LayoutCase& layout = GetParam();
    for (const std::string& folder : layout.folders) tree_.MakeFolder(folder);
    for (const std::string& file : layout.files) {
        // For "Srv\symbols.sel" the last backslash is at position 3, which leaves "Srv". Each file
        // of the table needs a backslash: without one the whole name would be made as a folder.
        tree_.MakeFolder(file.substr(0, file.rfind('\\')));
        tree_.MakeFile(file, "1234");
    }
    // Compared again at the end, so a search left open shows up, also in the rows where discovery
    // throws.
    const std::uint32_t searchesBefore = Sys::OpenSearches();

    const Outcome outcome = Discover(StartWord(tree_, layout.start));

    ServerFolderList expected;
    for (const std::string& folder : layout.expected) expected.push_back(tree_.Path(folder));
    EXPECT_EQ(outcome.folders, expected);
    // Both sides are optional: a row without a failure demands that no char* was thrown at all.
    EXPECT_EQ(outcome.thrown.charPointer, layout.failure);
    EXPECT_EQ(outcome.thrown.text, std::nullopt);
    EXPECT_EQ(Sys::OpenSearches(), searchesBefore);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, testing::ValuesIn(kLayouts));

TEST(FindServerFoldersTest, ATerminalWithoutHistoryEndsInTheListingFailure) {
    Testing::TempTree tree;
    tree.MakeFolder("MetaTrader 4\\config");
    const std::string pattern = tree.Path("MetaTrader 4") + "\\history\\*";
    // The code is asked of the system the test runs on instead of being written down, and the
    // expected message is built from it.
    const DWORD code = Testing::SearchError(pattern);
    // Zero would mean that the search succeeded and there is no failure to compare with.
    ASSERT_NE(code, 0u);

    const Outcome outcome = Discover(tree.Path("MetaTrader 4"));

    EXPECT_TRUE(outcome.folders.empty());
    EXPECT_EQ(outcome.thrown.charPointer, std::nullopt);
    // If no text was thrown, the empty string fails the checks below with a readable message.
    const std::string text = outcome.thrown.text.value_or("");
    const std::string systemPart = "\nLast Error " + std::to_string(code) + ".\n" + Testing::SystemMessage(code) + "\n";
    EXPECT_TRUE(text.starts_with("\nОшибка в методе \"Utils::MainFiles::GetList()\".\n")) << text;
    EXPECT_TRUE(text.ends_with(systemPart)) << text;
}

TEST(FindServerFoldersTest, ARelativeWordStartsFromTheCurrentFolder) {
    Testing::TempTree tree;
    tree.MakeFolder("history\\Alpha");
    const Testing::CurrentFolderGuard inTree(tree.Native());

    // A relative start gives relative results; the current folder is not put in front of them.
    EXPECT_EQ(Discover("history").folders, ServerFolderList{"history\\Alpha"});
}

TEST(FindServerFoldersTest, WithoutAWordTheCurrentFolderIsTheStart) {
    Testing::TempTree tree;
    tree.MakeFolder("history\\Alpha");
    const Testing::CurrentFolderGuard inHistory(tree.Native("history"));

    // Without a word the results are full paths, since they are built on the current folder's own
    // path.
    EXPECT_EQ(Discover(std::nullopt).folders, ServerFolderList{tree.Path("history\\Alpha")});
}

// Neither an empty word nor an unreadable current folder names a folder; nothing is searched, so
// a symbols.sel at the root of the current drive is never taken for the user's.
TEST(FindServerFoldersTest, AnEmptyStartFolderIsRefusedWithoutAnySearch) {
    for (const std::optional<std::string>& word : {std::optional<std::string>(""), std::optional<std::string>()}) {
        // Matters for the second pass, which has no word and needs the current folder; with the
        // call refused, no start folder is left.
        Fault::Arm({.call = Fault::Call::GetCurrentDirectoryA, .error = ERROR_FILENAME_EXCED_RANGE});
        const Outcome outcome = Discover(word);
        const std::uint64_t searches = Fault::Calls(Fault::Call::FindFirstFileA);
        Fault::Disarm();

        EXPECT_EQ(outcome.thrown.charPointer, kNotInTerminal);
        EXPECT_EQ(searches, 0u);
    }
}

TEST(FindServerFoldersTest, TraceModeShowsTheStartFolderAsGiven) {
    Testing::TempTree tree;
    tree.MakeFolder("MetaTrader 4\\history\\Alpha");
    const Testing::SystemRecorder recorder;

    Discover(tree.Path("MetaTrader 4") + "\\", true);

    // The final backslash passed above is gone from the traced path.
    EXPECT_EQ(recorder.Output(), "Путь к текущему каталогу:\n\"" + tree.Path("MetaTrader 4") +
                                     "\"\nКонтроллируем наличие файла \"symbols.sel\" в текущем каталоге.\n");
}

TEST(FindServerFoldersTest, PlainModeWritesNothing) {
    Testing::TempTree tree;
    tree.MakeFolder("history\\Alpha");
    const Testing::SystemRecorder recorder;

    Discover(tree.Path("history"));

    EXPECT_EQ(recorder.Output(), "");
}

}  // namespace
