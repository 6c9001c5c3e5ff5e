// The two builds on the same trees with the same words: the same files afterwards, the same
// message boxes, and the same trace bytes, but for the line ends (the Windows runtime writes
// each LF as CR LF).
#include <gtest/gtest.h>

#include <fstream>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

struct Words {
    const char* name;
    std::vector<std::string> words;  // "<folder>" stands for the folder word of the start folder
    const char* folder;              // relative to the terminal folder; "" for the terminal folder
};

void PrintTo(const Words& words, std::ostream* os) { *os << words.name; }

class BothBuildsTest : public TerminalTest, public testing::WithParamInterface<Words> {
protected:
    void SetUp() override {
        if (!TheConfig().windows || TheConfig().linuxProgram.empty())
            GTEST_SKIP() << "Compares the Windows build with the Linux one: runs in the Windows build, "
                            "given the Linux program (--linux-program; scripts/test passes it)";
        ASSERT_TRUE(std::filesystem::exists(TheConfig().linuxProgram))
            << "the Linux build's program is missing: " << TheConfig().linuxProgram;
        MakeTerminal();
    }

    // A terminal with the records that test the order and the trace tables hardest: Cyrillic
    // names, names longer than their column, equal names with different bytes, a remainder,
    // a file with only its header, a folder without a file, and the downloads folder.
    void MakeTerminal() const {
        MakeSymbolFile(Server("Alfa-Demo"),
                       SymbolFile({"GBPUSD", "EURUSDm", "XAUUSD", "#AAPL", "EURUSD", "Сбербанк", "US500.CASH.LONGNAME",
                                   "EURUSD.m", "GOLD", "USDJPY", "EURUSD", "ABЖ", "AB", "ABC", "EUR"},
                                  "\x90\x01\x00\x00", std::string("tail\0bytes", 10)));
        MakeSymbolFile(Server("Alfa-Real"), SymbolFile({}, "HEAD"));
        std::filesystem::create_directories(Server("Beta-Contest"));
        MakeSymbolFile(Server("beta-Live"), SymbolFile({"Газпром", "EURGBP", "газпром", "EURGBP", std::string(40, 'Z')}));
        MakeSymbolFile(Server("downloads"), ThreeRecords());
    }

    static std::vector<std::string> Typed(std::vector<std::string> words, const std::string& folderWord) {
        for (std::string& word : words) {
            if (word == "<folder>") word = folderWord;
        }
        return words;
    }

    void Restore(const FileSet& files) const {
        for (const auto& [name, bytes] : files) WriteBytes(History() / name, bytes);
    }
};

TEST_P(BothBuildsTest, GiveTheSameFilesBoxesAndTrace) {
    const std::filesystem::path folder = *GetParam().folder ? Terminal() / GetParam().folder : Terminal();
    const FileSet original = SymbolFilesBelow(History());

    const UserRun linux = RunLinuxProgram(TheConfig().linuxProgram, folder, Typed(GetParam().words, folder.string()));
    const FileSet afterLinux = SymbolFilesBelow(History());
    Restore(original);
    const UserRun windows = RunAsUser(folder, Typed(GetParam().words, WinePath(folder)));

    EXPECT_NE(Differences(afterLinux, original), "") << "the Linux program sorted nothing";
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), afterLinux), "");
    EXPECT_EQ(windows.output, WithCrLf(linux.output));
    EXPECT_EQ(windows.boxes, linux.boxes);
    EXPECT_EQ(windows.status, WindowsStatus(windows.boxes));
    EXPECT_EQ(linux.status, LinuxStatus(linux.boxes));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BothBuildsTest,
    testing::Values(Words{"TraceOfTheTerminal", {"debug", "<folder>"}, ""},
                    Words{"TraceInTheHistoryFolder", {"DEBUG"}, "history"},
                    Words{"TraceOfOneServer", {"Debug", "<folder>"}, "history/Alfa-Demo"},
                    Words{"PlainInTheTerminalFolder", {}, ""}),
    CaseName<Words>);

// Trees whose names Linux and Windows treat differently: Cyrillic folders, letter case, the order
// of a listing, characters that code page 1251 or a Windows name cannot hold, paths at the
// length limit. Each tree says where the program starts and with which words.
struct Start {
    std::filesystem::path folder;       // the current folder
    std::vector<std::string> words;     // "<folder>" stands for the folder word of wordFolder
    std::filesystem::path wordFolder;   // empty without a folder word
    std::string windowsWord = {};       // the Windows program's word, where it is not wordFolder's
};

struct Tree {
    const char* name;
    Start (*make)(const std::filesystem::path& scratch);
    bool sorts;  // whether the run sorts any file
};

void PrintTo(const Tree& tree, std::ostream* os) { *os << tree.name; }

void MakeFiles(const std::filesystem::path& history, const std::vector<std::filesystem::path>& servers,
               const std::string& fileName = "symbols.sel") {
    unsigned seed = 0;
    for (const std::filesystem::path& server : servers) {
        // Names of the file's own, so that files that trade places show.
        const std::string number = std::to_string(++seed);
        WriteBytes(history / server / fileName,
                   SymbolFile({std::string("ZZZ").append(number), "EURUSD", std::string("AAA").append(number), "Газпром"}));
    }
}

// A terminal under ~/Трейдер with servers in Cyrillic, in mixed case and with characters that
// code page 1251 lacks (中文 has no letters there, é becomes e, and neither name is then found).
std::filesystem::path CyrillicTerminal(const std::filesystem::path& scratch) {
    const std::filesystem::path terminal = scratch / std::filesystem::path(u8"Трейдер") / "MetaTrader 4";
    MakeFiles(terminal / "history", {std::filesystem::path(u8"Открытие-Демо"), "gamma", "alpha", "Beta",
                                     std::filesystem::path(u8"中文-Demo"), std::filesystem::path(u8"Café"),
                                     std::filesystem::path(u8"ёлка"), std::filesystem::path(u8"Ёж")});
    return terminal;
}

Start CyrillicTerminalAsFolderWord(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"}, CyrillicTerminal(scratch)};
}

Start CyrillicTerminalAsCurrentFolder(const std::filesystem::path& scratch) {
    return {CyrillicTerminal(scratch), {"debug"}, {}};
}

Start CyrillicServerAsFolderWord(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"}, CyrillicTerminal(scratch) / "history" / std::filesystem::path(u8"Открытие-Демо")};
}

// The program asks for history and symbols.sel; the terminal wrote History and SYMBOLS.SEL.
Start LetterCase(const std::filesystem::path& scratch) {
    const std::filesystem::path terminal = scratch / "MetaTrader 4";
    MakeFiles(terminal / "History", {"Alfa-Demo", "beta-Live"}, "SYMBOLS.SEL");
    MakeFiles(terminal / "History", {"Gamma"}, "Symbols.Sel");
    MakeFiles(terminal / "History", {"DOWNLOADS"});
    return {scratch, {"debug", "<folder>"}, terminal};
}

Start NamesNoWindowsNameCanBe(const std::filesystem::path& scratch) {
    const std::filesystem::path terminal = scratch / "MetaTrader 4";
    MakeFiles(terminal / "history", {"a\"b", "a*b", "a?b", "a<b>", "a|b", "c\x01" "x", "a:b", "trail.", "Ok"});
    return {scratch, {"debug", "<folder>"}, terminal};
}

// A server folder whose symbols.sel path, as the program writes it, is exactly length bytes.
std::filesystem::path ServerWithFilePathOf(const std::filesystem::path& history, std::size_t length, char letter) {
    const std::size_t name = length - WinePath(history).size() - std::string("\\symbols.sel").size();
    return history / std::string(name, letter);
}

Start FilePathsOf259To261Bytes(const std::filesystem::path& scratch) {
    const std::filesystem::path history = scratch / "MetaTrader 4" / "history";
    MakeFiles(history, {ServerWithFilePathOf(history, 259, 'a'), ServerWithFilePathOf(history, 260, 'b'),
                        ServerWithFilePathOf(history, 261, 'c')});
    return {scratch, {"debug", "<folder>"}, history.parent_path()};
}

// A history folder whose path is length bytes: its listing pattern, history\*, is two bytes more.
std::filesystem::path HistoryWithPathOf(const std::filesystem::path& scratch, std::size_t length) {
    const std::size_t pad = length - WinePath(scratch).size() - std::string("\\MetaTrader 4\\history").size();
    const std::filesystem::path history = scratch / std::string(pad, 'p') / "MetaTrader 4" / "history";
    MakeFiles(history, {"s"});
    return history;
}

Start HistoryListingOf260Bytes(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"}, HistoryWithPathOf(scratch, 258).parent_path()};
}

Start HistoryListingOf261Bytes(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"}, HistoryWithPathOf(scratch, 259).parent_path()};
}

Start HistoryListingOf262Bytes(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"}, HistoryWithPathOf(scratch, 260).parent_path()};
}

// Wine starts a program in C:\windows when the current folder leaves no room for a name.
Start CurrentFolderOf259Bytes(const std::filesystem::path& scratch) {
    const std::filesystem::path history = HistoryWithPathOf(scratch, 259);
    return {history, {"debug"}, {}};
}

std::filesystem::path Named(const char8_t* name) { return std::filesystem::path(name); }

// A terminal in the scratch folder whose history holds a sorted-to-be Ok beside the servers given.
std::filesystem::path TerminalWith(const std::filesystem::path& scratch, std::vector<std::filesystem::path> servers) {
    const std::filesystem::path terminal = scratch / "MetaTrader 4";
    servers.emplace_back("Ok");
    MakeFiles(terminal / "history", servers);
    return terminal;
}

// Names on disk that are not UTF-8 hold U+FFFD for each ill-formed sequence, as Wine reads them,
// and reach the program by their short names; a sequence that the end of the name cuts short
// takes the rest of it. (Wine 8.0 names such a file, once opened, with the bytes after the cut
// sequence kept, "l\xE2" "A" as l<U+FFFD>A where the search lists l<U+FFFD>, and then finds no
// short name for the path it gave; so no name here ends in a cut sequence followed by a letter.)
Start NamesNotInUtf8(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"},
            TerminalWith(scratch, {"a\xE2\x82X", "b\xE0\x80X", "c\xED\xA0\x80X", "e\xF4\x90\x80\x80X", "f\xC0\xAFX",
                                   "v\xE2" "A\xE2", Named(u8"😀")})};
}

// Full-width forms are no letters of code page 1251: "．．", "．", "a／b" and "Ｗｉｄｅ" are
// reached through their short names by both.
Start FullWidthNames(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "<folder>"},
            TerminalWith(scratch, {Named(u8"．．"), Named(u8"．"), Named(u8"a／b"), Named(u8"Ｗｉｄｅ")})};
}

// A current folder whose name code page 1251 cannot spell is reached through its short name.
Start CurrentFolderWithAFullWidthSlash(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch / Named(u8"a／b"), {}), {"debug"}, {}};
}

Start CurrentFolderWithFullWidthDots(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch / Named(u8"．．"), {}), {"debug"}, {}};
}

// A current folder that Wine cannot name starts the program in C:\windows.
Start CurrentFolderThroughABackslash(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch / "a\\b", {}), {"debug"}, {}};
}

Start CurrentFolderThroughAFinalDot(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch / "end.", {}), {"debug"}, {}};
}

Start CurrentFolderEndingInASpace(const std::filesystem::path& scratch) {
    const std::filesystem::path terminal = scratch / "MetaTrader 4 ";
    MakeFiles(terminal / "history", {"Ok"});
    return {terminal, {"debug"}, {}};
}

// The mode word reaches the program in code page 1251 with best fit.
Start ModeWordWithAMark(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch, {}), {reinterpret_cast<const char*>(u8"Débug")}, {}};
}

Start ModeWordInFullWidth(const std::filesystem::path& scratch) {
    return {TerminalWith(scratch, {}), {reinterpret_cast<const char*>(u8"ＤＥＢＵＧ")}, {}};
}

// A Windows path with a drive letter and slashes is kept as typed, by both.
Start FolderWordWithADriveLetter(const std::filesystem::path& scratch) {
    return {scratch, {"debug", "Z:" + TerminalWith(scratch, {}).generic_string()}, {}};
}

// A Linux path is a Linux path whatever it holds: a backslash in a name is that name's, shown as
// '?' as a search shows it, and leads nowhere; the Windows user types the name as shown.
Start LinuxPathWordHoldingABackslash(const std::filesystem::path& scratch) {
    const std::filesystem::path history = TerminalWith(scratch, {}) / "history";
    MakeFiles(scratch, {"outside"});
    MakeFiles(history, {"..\\..\\outside"});
    return {scratch, {"debug", "<folder>"}, history / "..\\..\\outside", WinePath(history) + "\\..?..?outside"};
}

// Every file below a folder, by its path relative to the folder.
FileSet FilesBelow(const std::filesystem::path& folder) {
    FileSet files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = ReadBytes(entry.path());
    }
    return files;
}

// The Linux layer words the system's texts its own way; a box is compared up to the line that
// gives the error's number.
std::vector<Box> UpToTheSystemText(std::vector<Box> boxes) {
    for (Box& box : boxes) {
        const std::size_t at = box.text.find("\nLast Error ");
        if (at != std::string::npos) box.text.resize(box.text.find('\n', at + 1));
    }
    return boxes;
}

class BothBuildsNamesTest : public TerminalTest, public testing::WithParamInterface<Tree> {
protected:
    void SetUp() override {
        if (!TheConfig().windows || TheConfig().linuxProgram.empty())
            GTEST_SKIP() << "Compares the Windows build with the Linux one: runs in the Windows build, "
                            "given the Linux program (--linux-program; scripts/test passes it)";
    }

    static std::vector<std::string> Typed(std::vector<std::string> words, const std::string& folderWord) {
        for (std::string& word : words) {
            if (word == "<folder>") word = folderWord;
        }
        return words;
    }
};

TEST_P(BothBuildsNamesTest, GiveTheSameFilesBoxesAndTrace) {
    const Start start = GetParam().make(Scratch());
    const FileSet original = FilesBelow(Scratch());

    const UserRun linux =
        RunLinuxProgram(TheConfig().linuxProgram, start.folder, Typed(start.words, start.wordFolder.string()));
    const FileSet afterLinux = FilesBelow(Scratch());
    for (const auto& [name, bytes] : original) WriteBytes(Scratch() / name, bytes);
    const std::string windowsWord = !start.windowsWord.empty() ? start.windowsWord
                                    : start.wordFolder.empty() ? ""
                                                               : WinePath(start.wordFolder);
    const UserRun windows = RunAsUser(start.folder, Typed(start.words, windowsWord));

    EXPECT_EQ(Differences(afterLinux, original) != "", GetParam().sorts) << Differences(afterLinux, original);
    EXPECT_EQ(Differences(FilesBelow(Scratch()), afterLinux), "");
    EXPECT_EQ(windows.output, WithCrLf(linux.output));
    EXPECT_EQ(UpToTheSystemText(windows.boxes), UpToTheSystemText(linux.boxes));
    EXPECT_EQ(windows.status, WindowsStatus(windows.boxes));
    EXPECT_EQ(linux.status, LinuxStatus(linux.boxes));
}

INSTANTIATE_TEST_SUITE_P(Trees, BothBuildsNamesTest,
                         testing::Values(Tree{"CyrillicTerminalAsFolderWord", CyrillicTerminalAsFolderWord, true},
                                         Tree{"CyrillicTerminalAsCurrentFolder", CyrillicTerminalAsCurrentFolder, true},
                                         Tree{"CyrillicServerAsFolderWord", CyrillicServerAsFolderWord, true},
                                         Tree{"LetterCase", LetterCase, true},
                                         Tree{"NamesNoWindowsNameCanBe", NamesNoWindowsNameCanBe, true},
                                         Tree{"FilePathsOf259To261Bytes", FilePathsOf259To261Bytes, true},
                                         Tree{"HistoryListingOf260Bytes", HistoryListingOf260Bytes, false},
                                         Tree{"HistoryListingOf261Bytes", HistoryListingOf261Bytes, false},
                                         Tree{"HistoryListingOf262Bytes", HistoryListingOf262Bytes, false},
                                         Tree{"CurrentFolderOf259Bytes", CurrentFolderOf259Bytes, false},
                                         Tree{"NamesNotInUtf8", NamesNotInUtf8, true},
                                         Tree{"FullWidthNames", FullWidthNames, true},
                                         Tree{"CurrentFolderWithAFullWidthSlash", CurrentFolderWithAFullWidthSlash, true},
                                         Tree{"CurrentFolderWithFullWidthDots", CurrentFolderWithFullWidthDots, true},
                                         Tree{"CurrentFolderThroughABackslash", CurrentFolderThroughABackslash, false},
                                         Tree{"CurrentFolderThroughAFinalDot", CurrentFolderThroughAFinalDot, false},
                                         Tree{"CurrentFolderEndingInASpace", CurrentFolderEndingInASpace, false},
                                         Tree{"ModeWordWithAMark", ModeWordWithAMark, true},
                                         Tree{"ModeWordInFullWidth", ModeWordInFullWidth, true},
                                         Tree{"FolderWordWithADriveLetter", FolderWordWithADriveLetter, true},
                                         Tree{"LinuxPathWordHoldingABackslash", LinuxPathWordHoldingABackslash, false}),
                         CaseName<Tree>);

}  // namespace
}  // namespace EndToEnd
