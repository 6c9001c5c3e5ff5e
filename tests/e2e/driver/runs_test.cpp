// Whole runs of the program on terminal trees: the files after the run, the console output, the
// message boxes and the exit status, for a successful run and for each kind of failure a user
// meets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

using RunTest = TerminalTest;

TEST_F(RunTest, TraceRunSortsEveryServerFileAndShowsEachStep) {
    MakeSymbolFile(Server("Broker-Demo"), ThreeRecords());
    std::filesystem::create_directories(Server("Broker-Live"));
    MakeSymbolFile(Server("downloads"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Scratch(), {"debug", FolderWord(Terminal())});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    FileSet expected = Sorted(before);
    expected["downloads/symbols.sel"] = before.at("downloads/symbols.sel");
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    const std::string demo = Shown(Server("Broker-Demo"));
    const std::string live = Shown(Server("Broker-Live"));
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
                                    Trace::FolderHeader(demo) + Trace::ThreeRecordFile() +
                                    Trace::FolderHeader(live) + Trace::NotFound(live) + Trace::End()));
}

// As `quovalinder debug … | head -c 100` once head has its bytes: every write of the trace
// fails, and the run goes on as a Windows program's does, to the last file and the notice.
TEST_F(RunTest, TraceRunIntoAClosedPipeSortsEveryFileAndEndsNormally) {
    for (const char* server : {"Broker-Demo", "Broker-Live", "Other"})
        MakeSymbolFile(Server(server), SymbolFile({"USDJPY", "#AAPL", "EURUSD", "AUDCAD"}));
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Scratch(), {"debug", FolderWord(Terminal())}, OutputTo::ClosedPipe);

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before)), "");
}

// Where the user starts the program and with which words: each way sorts every server file,
// writes to the console only in trace mode, and ends with the closing notice.
struct Start {
    const char* name;
    std::vector<std::string> words;  // "<folder>" stands for the folder word of the start folder
    const char* folder;              // the start folder: "terminal", "history" or "server"
    bool trace;
};

void PrintTo(const Start& start, std::ostream* os) { *os << start.name; }

class StartTest : public TerminalTest, public testing::WithParamInterface<Start> {
protected:
    std::filesystem::path Folder(const std::string& kind) const {
        if (kind == "terminal") return Terminal();
        if (kind == "history") return History();
        return Server("Alpari-Demo");
    }
};

TEST_P(StartTest, SortsEveryServerFileAndShowsTheClosingNotice) {
    MakeSymbolFile(Server("Alpari-Demo"), SymbolFile({"USDJPY", "#AAPL", "EURUSDm", "EURUSD", "AUDCAD"}));
    MakeSymbolFile(Server("Alpari-Real"), SymbolFile({"XAUUSD", "BRENT", "EURUSD.m"}, "HEAD", "rest"));
    const std::filesystem::path folder = Folder(GetParam().folder);
    std::vector<std::string> words = GetParam().words;
    for (std::string& word : words) {
        if (word == "<folder>") word = FolderWord(folder);
    }
    const FileSet before = SymbolFilesBelow(History());
    FileSet expected = Sorted(before);
    if (GetParam().folder == std::string("server"))
        expected["Alpari-Real/symbols.sel"] = before.at("Alpari-Real/symbols.sel");

    // Started without a folder word, the program works on its current folder.
    const UserRun run = RunAsUser(words.size() < 2 ? folder : Scratch(), words);

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    if (GetParam().trace) {
        EXPECT_TRUE(run.output.starts_with(AsWritten(Trace::Start())));
        EXPECT_TRUE(run.output.ends_with(AsWritten(Trace::End())));
    } else {
        EXPECT_EQ(run.output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, StartTest,
    testing::Values(Start{"NoWordsInTheTerminalFolder", {}, "terminal", false},
                    Start{"NoWordsInTheHistoryFolder", {}, "history", false},
                    Start{"NoWordsInAServerFolder", {}, "server", false},
                    Start{"DebugInTheHistoryFolder", {"Debug"}, "history", true},
                    Start{"DebuggingWithTheTerminalFolder", {"DEBUGGING", "<folder>"}, "terminal", true},
                    Start{"XdebugWithTheHistoryFolder", {"XDEBUG", "<folder>"}, "history", false},
                    Start{"EmptyModeWordWithAServerFolder", {"", "<folder>"}, "server", false},
                    Start{"FurtherWordsAreIgnored", {"debug", "<folder>", "more", "words"}, "terminal", true}),
    CaseName<Start>);

// A failure found before any file is touched: one error box with its text; in trace mode the
// discovery lines, then straight to the END banner.
struct DiscoveryFailure {
    const char* name;
    const char* startFolder;    // relative to the scratch folder
    const char* serverFolder;   // a folder to make below the start folder, or ""
    unsigned listingError;      // the search's error code, or 0 for a fixed text
    const char* fixedText;
};

void PrintTo(const DiscoveryFailure& failure, std::ostream* os) { *os << failure.name; }

class DiscoveryFailureTest : public TerminalTest, public testing::WithParamInterface<DiscoveryFailure> {};

TEST_P(DiscoveryFailureTest, ShowsTheFailureAndTouchesNothing) {
    const DiscoveryFailure& failure = GetParam();
    const std::filesystem::path start = Scratch() / failure.startFolder;
    std::filesystem::create_directories(start);
    if (*failure.serverFolder) MakeSymbolFile(start / failure.serverFolder, ThreeRecords());
    const FileSet before = SymbolFilesBelow(Scratch());

    const UserRun run = RunAsUser(Scratch(), {"debug", FolderWord(start)});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    const std::string text = failure.listingError ? ListingFailure(failure.listingError) : failure.fixedText;
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(text)});
    EXPECT_EQ(Differences(SymbolFilesBelow(Scratch()), before), "");
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(Shown(start)) + Trace::End()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DiscoveryFailureTest,
    testing::Values(DiscoveryFailure{"OutsideATerminal", "Documents", "Broker", 0, kNotInTerminal},
                    DiscoveryFailure{"HistoryInOtherLetterCase", "MetaTrader 4/History", "Broker", 0, kNotInTerminal},
                    // Windows says "path not found" for a search in a missing folder.
                    DiscoveryFailure{"TerminalWithoutHistory", "MetaTrader 4", "", 3, nullptr},
                    DiscoveryFailure{"OnlyDownloads", "MetaTrader 4/history", "downloads", 0, kNoServerFolders}),
    CaseName<DiscoveryFailure>);

TEST_F(RunTest, FileHeldByAnotherProgramIsReportedAndLeftAsItWas) {
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());
    UserRun run;
    {
        HeldFile held(Server("Broker") / "symbols.sel");
        run = RunAsUser(Server("Broker"), {"debug"});
    }

    EXPECT_EQ(run.status, ExpectedStatus(run));
    const std::string server = Shown(Server("Broker"));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(OpenFailure(server + "\\symbols.sel", kSharingViolation))});
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(server) + Trace::Reading() +
                                    Trace::FolderHeader(server) + Trace::End()));
}

TEST_F(RunTest, FailureInTheSecondOfThreeServersKeepsTheFirstSortedAndTheThirdUntouched) {
    for (const char* server : {"A-Server", "B-Server", "C-Server"}) MakeSymbolFile(Server(server), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());
    UserRun run;
    {
        HeldFile held(Server("B-Server") / "symbols.sel");
        run = RunAsUser(Terminal(), {"debug"});
    }

    ExpectStoppedAtTheSecondServer(
        run, before, OpenFailure(Shown(Server("B-Server")) + "\\symbols.sel", kSharingViolation));
}

// A backslash in a name on Linux separates nothing: the program is shown '?' in its place and
// cannot reach a file there, so no such name can lead it outside the terminal, nor to another
// folder's file; the box before the closing notice names the folder. Wine hands such a name to the Windows program as it is, and the program takes it apart:
// history\..\..\victim\symbols.sel is the file two folders above history, history\\\symbols.sel
// the history folder's own.
// Wine lists such Unix names as they stand; taken apart, they would lead out of the terminal.
TEST_F(RunTest, ANameWithABackslashLeadsNowhere) {
    for (const std::filesystem::path& folder : {Scratch() / "victim", History(), Server("..\\..\\victim"), Server("\\")})
        MakeSymbolFile(folder, ThreeRecords());
    MakeSymbolFile(Server("Ok"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(Scratch());

    const UserRun run = RunAsUser(Scratch(), {"debug", FolderWord(Terminal())});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, (std::vector<Box>{UnreachedBox({{"..?..?victim", kUnreadableName}, {"?", kUnreadableName}}),
                                           NoticeBox()}));
    FileSet expected = before;
    expected["MetaTrader 4/history/Ok/symbols.sel"] = SortedSymbolFile(before.at("MetaTrader 4/history/Ok/symbols.sel"));
    EXPECT_EQ(Differences(SymbolFilesBelow(Scratch()), expected), "");
    const std::string climbing = Shown(History()) + "\\..?..?victim";
    const std::string backslash = Shown(History()) + "\\?";
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
                                    Trace::FolderHeader(climbing) + Trace::NotReached(climbing, kUnreadableName) +
                                    Trace::FolderHeader(Shown(Server("Ok"))) + Trace::ThreeRecordFile() +
                                    Trace::FolderHeader(backslash) + Trace::NotReached(backslash, kUnreadableName) + Trace::End()));
}

// A list already in order is not written: its bytes and its modification time stay, while the list
// beside it is sorted. Trace mode shows both as it shows any list, each with its written size.
class ListInOrderTest : public TerminalTest, public testing::WithParamInterface<bool> {};

TEST_P(ListInOrderTest, KeepsItsBytesAndItsModificationTime) {
    MakeSymbolFile(Server("InOrder"), SymbolFile({"AUDCAD", "EURUSD", "GBPUSD"}, "HEAD", "rest"));
    MakeSymbolFile(Server("Other"), ThreeRecords());
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* server : {"InOrder", "Other"}) std::filesystem::last_write_time(Server(server) / "symbols.sel", longAgo);
    const FileSet before = SymbolFilesBelow(History());

    const bool trace = GetParam();
    const UserRun run = RunAsUser(Terminal(), trace ? std::vector<std::string>{"debug"} : std::vector<std::string>{});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), Sorted(before)), "");
    EXPECT_EQ(std::filesystem::last_write_time(Server("InOrder") / "symbols.sel"), longAgo);
    EXPECT_NE(std::filesystem::last_write_time(Server("Other") / "symbols.sel"), longAgo);
    EXPECT_FALSE(std::filesystem::exists(Server("InOrder") / "symbols.sel.sorting-backup"));
    const std::string writtenSize = AsWritten("Файл \"symbols.sel\" записан с размером 384 байт.\n");
    std::size_t shown = 0;
    for (std::size_t at = run.output.find(writtenSize); at != std::string::npos; at = run.output.find(writtenSize, at + 1))
        ++shown;
    EXPECT_EQ(shown, trace ? 2u : 0u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Modes, ListInOrderTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& mode) { return mode.param ? "Trace" : "Plain"; });

// Server folders whose file cannot be reached are passed over, the others sorted, and one box
// before the closing notice names each with its reason, in listing order; trace mode says the
// same at the folder, and a folder without a file is still only not found. A name that code page
// 1251 cannot spell is reached through its short name.
class UnreachedServersTest : public TerminalTest, public testing::WithParamInterface<bool> {};

TEST_P(UnreachedServersTest, AreNamedBeforeTheClosingNoticeWhileTheOthersAreSorted) {
    const std::string history = Shown(History()) + "\\";
    const std::string longName(261 - history.size() - std::string("\\symbols.sel").size(), 'c');
    for (const std::string& server : {std::string("a*b"), longName, std::string("Ok"), std::string("trail."),
                                      std::string(reinterpret_cast<const char*>(u8"中文-Demo"))})
        MakeSymbolFile(Server(server), ThreeRecords());
    std::filesystem::create_directories(Server("Empty"));
    const FileSet before = SymbolFilesBelow(History());

    const bool trace = GetParam();
    const UserRun run = RunAsUser(Terminal(), trace ? std::vector<std::string>{"debug"} : std::vector<std::string>{});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.boxes, (std::vector<Box>{UnreachedBox({{"a*b", kForbiddenName},
                                                          {longName, kPathTooLong},
                                                          {"trail.", kNameEndingInDot}}),
                                           NoticeBox()}));
    FileSet expected = before;
    expected["Ok/symbols.sel"] = SortedSymbolFile(before.at("Ok/symbols.sel"));
    const std::string chinese = reinterpret_cast<const char*>(u8"中文-Demo/symbols.sel");
    expected[chinese] = SortedSymbolFile(before.at(chinese));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    if (!trace) {
        EXPECT_EQ(run.output, "");
        return;
    }
    EXPECT_EQ(run.output,
              AsWritten(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
                        Trace::FolderHeader(history + "a*b") + Trace::NotReached(history + "a*b", kForbiddenName) +
                        Trace::FolderHeader(history + longName) + Trace::NotReached(history + longName, kPathTooLong) +
                        Trace::FolderHeader(history + "Empty") + Trace::NotFound(history + "Empty") +
                        Trace::FolderHeader(history + "Ok") + Trace::ThreeRecordFile() +
                        Trace::FolderHeader(history + "trail.") + Trace::NotReached(history + "trail.", kNameEndingInDot) +
                        Trace::FolderHeader(history + "__-D~1QK") + Trace::ThreeRecordFile() + Trace::End()));
}

// A folder word relative to the current folder gives short paths whose full form may still pass
// 260 bytes: that list is named as too long, the others sorted; one of 260 bytes is sorted. A
// preview names it so too.
TEST_P(UnreachedServersTest, AListWhoseFullPathPasses260BytesIsNamedAsTooLong) {
    const std::string history = Shown(History()) + "\\";
    for (const std::size_t fullLength : {260u, 261u, 300u}) {
        SCOPED_TRACE(fullLength);
        std::filesystem::remove_all(History());
        const std::string longName(fullLength - history.size() - std::string("\\symbols.sel").size(), 'c');
        for (const std::string& server : {longName, std::string("Ok")}) MakeSymbolFile(Server(server), ThreeRecords());
        const FileSet before = SymbolFilesBelow(History());

        const bool trace = GetParam();
        const UserRun run = RunAsUser(Terminal(), {trace ? "debug" : "run", "history"});

        const bool tooLong = fullLength > 260;
        EXPECT_EQ(run.status, 0);
        const std::vector<Box> boxes = tooLong ? std::vector<Box>{UnreachedBox({{longName, kPathTooLong}}), NoticeBox()}
                                               : std::vector<Box>{NoticeBox()};
        EXPECT_EQ(run.boxes, boxes);
        FileSet expected = Sorted(before);
        if (tooLong) expected[longName + "/symbols.sel"] = before.at(longName + "/symbols.sel");
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
        const std::string notReached = AsWritten(Trace::NotReached("history\\" + longName, kPathTooLong));
        EXPECT_EQ(run.output.find(notReached) != std::string::npos, trace && tooLong) << run.output;
        if (trace) continue;

        // The preview passes over the same list and names it the same way.
        const UserRun preview = RunAsUser(Terminal(), {"--check", "run", "history"});

        EXPECT_EQ(!preview.boxes.empty() && preview.boxes.front() == UnreachedBox({{longName, kPathTooLong}}), tooLong);
        EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UnreachedServersTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& mode) { return mode.param ? "Trace" : "Plain"; });

}  // namespace
}  // namespace EndToEnd
