// Folder search in both builds: what a listing holds and in which order, how names are found,
// and the longest paths a search and an open take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "support/platform_texts.h"
#include "support/temp_tree.h"

namespace {

struct Found {
    std::string name;
    bool folder;
    DWORD size;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << found.name << (found.folder ? " (folder)" : "") << " " << found.size;
}

Found FoundOf(const WIN32_FIND_DATAA& entry) {
    return {entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, entry.nFileSizeLow};
}

// Every entry that the search yields, and the error with which it ends.
struct Listing {
    std::vector<Found> entries;
    DWORD endError = 0;
};

Listing Search(const std::string& pattern) {
    Listing listing;
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no search on " << pattern << ": error " << Sys::GetLastError();
        return listing;
    }
    do listing.entries.push_back(FoundOf(entry));
    while (Sys::FindNextFileA(search, &entry));
    listing.endError = Sys::GetLastError();
    EXPECT_TRUE(Sys::FindClose(search));
    return listing;
}

std::vector<std::string> Names(const Listing& listing) {
    std::vector<std::string> names;
    for (const Found& found : listing.entries) names.push_back(found.name);
    return names;
}

class PlatformSearchTest : public testing::Test {
protected:
    void SetUp() override {
        tree_.MakeFolder("beta");
        tree_.MakeFile("gamma.txt", "12345");
        tree_.MakeFolder("alpha");
        tree_.MakeFile("delta", "");
    }
    void TearDown() override { EXPECT_EQ(Sys::OpenSearches(), searchesBefore_) << "a search was left open"; }

    Testing::TempTree tree_;

private:
    std::uint32_t searchesBefore_ = Sys::OpenSearches();
};

TEST_F(PlatformSearchTest, AWildcardListsDotsFirstThenTheNamesInOrder) {
    const Listing listing = Search(tree_.Path() + "\\*");
    const std::vector<Found> expected = {
        {".", true, 0}, {"..", true, 0}, {"alpha", true, 0}, {"beta", true, 0}, {"delta", false, 0}, {"gamma.txt", false, 5},
    };
    EXPECT_EQ(listing.entries, expected);
    EXPECT_EQ(listing.endError, ERROR_NO_MORE_FILES);
}

TEST_F(PlatformSearchTest, WildcardsSelectTheMatchingNames) {
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.txt", {"gamma.txt"}},
        {"?eta", {"beta"}},
        {"*ta", {"beta", "delta"}},
        {"*l*", {"alpha", "delta"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(Search(tree_.Path() + "\\" + c.pattern)), c.names) << c.pattern;
}

TEST_F(PlatformSearchTest, ANameWithoutWildcardsFindsThatEntryAlone) {
    EXPECT_EQ(Search(tree_.Path("gamma.txt")).entries, (std::vector<Found>{{"gamma.txt", false, 5}}));
    const Listing folder = Search(tree_.Path("alpha"));
    EXPECT_EQ(folder.entries, (std::vector<Found>{{"alpha", true, 0}}));
    EXPECT_EQ(folder.endError, ERROR_NO_MORE_FILES);
}

TEST_F(PlatformSearchTest, ANameStartingWithADotIsHidden) {
    tree_.MakeFile(".hidden", "");
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA(tree_.Path(".hidden").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    Sys::FindClose(search);
    EXPECT_NE(entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(PlatformSearchTest, ASearchThatFindsNothingSaysWhetherTheFolderOrTheNameIsMissing) {
    const struct {
        std::string pattern;
        DWORD error;
    } cases[] = {
        {tree_.Path("missing\\*"), ERROR_PATH_NOT_FOUND},
        {tree_.Path("missing\\gamma.txt"), ERROR_PATH_NOT_FOUND},
        {tree_.Path("missing"), ERROR_FILE_NOT_FOUND},
        {tree_.Path("*.none"), ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(Testing::SearchError(c.pattern), c.error) << c.pattern;
}

// Names made from UTF-8, as they stand on a Linux disk and as Windows takes them from UTF-8.
void MakeFolders(const Testing::TempTree& tree, const std::vector<const char8_t*>& names) {
    for (const char8_t* name : names) std::filesystem::create_directory(tree.Native() / std::filesystem::path(name));
}

// As Wine lists them: without regard to case in UTF-16 (so Ё before А, '_' after the capitals),
// a name that code page 1251 cannot spell by its short name.
TEST(PlatformSearchOrder, NamesStandWithoutRegardToCaseInTheOrderOfTheirCharacters) {
    const Testing::TempTree tree;
    MakeFolders(tree, {u8"gamma", u8"Beta", u8"alpha", u8"_under", u8"Zeta", u8"~tilde", u8"Ёлка", u8"ёж", u8"ж", u8"Яблоко",
                       u8"абв", u8"Ok", u8"中文-Demo", u8"Café", u8"Ђ", u8"1st"});
    const std::vector<std::string> expected = {".",      "..",     "1st",    "alpha", "Beta", "CAF_~EZK", "gamma", "Ok",
                                               "Zeta",   "_under", "~tilde", "ёж",    "Ёлка", "Ђ",        "абв",   "ж",
                                               "Яблоко", "__-D~1QK"};
    EXPECT_EQ(Names(Search(tree.Path() + "\\*")), expected);
}

// A name with characters that code page 1251 lacks is listed by the short name Wine gives it,
// whatever near character of the code page the narrow search would show for them, so that the
// program reaches the folder through that name.
TEST(PlatformSearchNames, NamesTheCodePageCannotSpellAreListedByTheirShortNames) {
    const Testing::TempTree tree;
    MakeFolders(tree, {u8"ÀÉÎÕÜÝàéîõüýÿĀăĆčĐėĞĦĪİĴĶĹŁŃŇŌŐŔŘŚŠŢŤŨŮŰŴŶŸŹŽ", u8"ƀƗƚƟƠơƫƮƯưǍǎǏǐǑǒǓǔǕǖǗǘǙǚǛǜǞǟǤǥǦǧǨǩǪǫǬǭǰ",
                       u8"Ｗｉｄｅ１２！＃＠［｝～", u8"←↑→↓↔‼─│┌┐└┘├┤┬┴┼═║╔╗╚╝■▲►▼◄○☺☻♠♣♥♦♪♫", u8"×÷ĸŉſƁ€№"});
    std::vector<std::string> expected = {"____~2AB", "____~5O2", "____~N5E", "____~SHL", "____~UL2"};
    std::vector<std::string> listed = Names(Search(tree.Path() + "\\*"));
    ASSERT_EQ(listed.size(), expected.size() + 2);
    listed.erase(listed.begin(), listed.begin() + 2);  // "." and ".."
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST(PlatformSearchCase, ANameIsFoundWithoutRegardToCaseAndShownAsItIs) {
    const Testing::TempTree tree;
    MakeFolders(tree, {u8"History", u8"Ёлка"});
    tree.MakeFile("History\\SYMBOLS.SEL", "12");
    const struct {
        const char* pattern;
        std::string found;
    } cases[] = {
        {"history", "History"},
        {"HISTORY\\symbols.sel", "SYMBOLS.SEL"},
        {"history\\*.sel", "SYMBOLS.SEL"},
        {"ёЛКА", "Ёлка"},
    };
    // Paths of the tree's own kind hold ASCII only; the Cyrillic name is joined to them as bytes.
    for (const auto& c : cases)
        EXPECT_EQ(Names(Search(tree.Path() + "\\" + c.pattern)), std::vector<std::string>{c.found}) << c.pattern;
    const HANDLE file = Sys::CreateFileA(tree.Path("history\\symbols.sel").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Sys::GetFileSize(file, nullptr), 2u);
    Sys::CloseHandle(file);
}

// The ANSI functions take a path of up to 260 bytes (MAX_PATH) and refuse a longer one with 206.
class PathLengthTest : public testing::Test {
protected:
    // A file "f" in folders made for it, whose program path is exactly length bytes long.
    std::string FileWithPathOf(std::size_t length) const {
        std::string folder = tree_.Path();
        std::string relative;
        while (folder.size() + 2 < length) {
            const std::size_t name = std::min<std::size_t>(100, length - folder.size() - 3);
            relative += (relative.empty() ? "" : "\\") + std::string(name, static_cast<char>('a' + relative.size() % 26));
            folder = tree_.Path(relative);
        }
        tree_.MakeFolder(relative);
        tree_.MakeFile(relative + "\\f", "x");
        EXPECT_EQ(folder.size() + 2, length);
        return folder + "\\f";
    }

    Testing::TempTree tree_;
};

TEST_F(PathLengthTest, PathsOfUpTo260BytesWorkAndLongerOnesAreRefused) {
    const struct {
        std::size_t length;
        DWORD error;
    } cases[] = {{259, 0}, {260, 0}, {261, ERROR_FILENAME_EXCED_RANGE}, {262, ERROR_FILENAME_EXCED_RANGE}};
    for (const auto& c : cases) {
        const std::string file = FileWithPathOf(c.length);
        EXPECT_EQ(Testing::OpenError(file), c.error) << c.length;
        EXPECT_EQ(Testing::SearchError(file), c.error) << c.length;
        // The folder's listing pattern, folder\*, is one byte shorter than folder\f.
        EXPECT_EQ(Testing::SearchError(file.substr(0, file.size() - 1) + "*"), c.error) << c.length;
    }
}

}  // namespace
