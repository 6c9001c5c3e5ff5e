// Folder search in both builds. Names are lower case: Wine orders a listing without regard to
// case and the Linux layer by bytes, and on these names the two orders agree.
#include <gtest/gtest.h>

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

}  // namespace
