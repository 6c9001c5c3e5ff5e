/*
 * Runs GetList against real folders in a temporary tree and compares the names it leaves in the
 * list with what was created there, or with a plain search made by the test itself. The list given
 * to it starts with a stale entry, so a result that was only added to, or not cleared on failure,
 * shows. After each test the fixture compares the number of open searches with the number before
 * it. Failures in the middle of a search are provoked by arming a fault, which has to be disarmed
 * again before the next one.
 */
#include "utils/main_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/platform_texts.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "utils/paths.h"

namespace {

// Turns the entries into strings, each ending at the NUL in cFileName, so that whole lists can be
// compared with one ==.
std::vector<std::string> Names(const Utils::FolderList& list) {
    std::vector<std::string> names;
    for (const Utils::FolderEntry& entry : list) names.emplace_back(entry.cFileName);
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A list that already holds an entry, to show that GetList replaces what it is given.
Utils::FolderList StaleList() {
    Utils::FolderEntry stale{};
    // copy writes five characters and no terminator; the NUL after them comes from the zeroed
    // entry above.
    std::string("stale").copy(stale.cFileName, 5);
    stale.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    return {stale};
}

class GetListTest : public testing::Test {
protected:
    // This runs even when an ASSERT has ended the test early, so the error paths are held to
    // closing their searches too.
    void TearDown() override { EXPECT_EQ(Sys::OpenSearches(), searchesBefore_) << "a search was left open"; }

    std::string Pattern(const std::string& folder = "") const { return tree_.Path(folder) + "\\*"; }

    Testing::TempTree tree_;
    Utils::FolderList list_ = StaleList();

private:
    // Read while the fixture is built, before the test body runs, so searches that were open
    // earlier are not blamed on this test.
    std::uint32_t searchesBefore_ = Sys::OpenSearches();
};

TEST_F(GetListTest, ListsTheSubFoldersInSearchOrderAndSkipsFiles) {
    tree_.MakeFile("a.txt", "x");
    tree_.MakeFolder("B");
    tree_.MakeFolder("A");
    tree_.MakeFile("c.txt", "");
    tree_.MakeFolder(".hidden");  // hidden by its name under Wine and in the Linux build
    EXPECT_EQ(Utils::MainFiles::GetList(Pattern(), list_), 3u);
    // The order is that of the search, not of creation: B was made before A, and the dot, 0x2E,
    // sorts before the letters.
    EXPECT_EQ(Names(list_), (std::vector<std::string>{".hidden", "A", "B"}));
    for (const Utils::FolderEntry& entry : list_) EXPECT_NE(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(GetListTest, AnEmptyFolderHasNone) {
    tree_.MakeFolder("empty");
    EXPECT_EQ(Utils::MainFiles::GetList(Pattern("empty"), list_), 0u);
    EXPECT_TRUE(list_.empty());
}

TEST_F(GetListTest, AFolderPathWithoutWildcardNamesOnlyTheFolderItself) {
    // The inner folder is the bait: a call that looked inside server would return 1 instead of 0.
    // Neither form of the path may throw.
    tree_.MakeFolder("server\\inner");
    EXPECT_EQ(Utils::MainFiles::GetList(tree_.Path("server"), list_), 0u);
    EXPECT_EQ(Utils::MainFiles::GetList(tree_.Path("server") + "\\", list_), 0u);
    EXPECT_TRUE(list_.empty());
}

TEST_F(GetListTest, AMissingFolderThrowsItsTextAndLeavesTheListEmpty) {
    const Testing::Thrown thrown = Testing::CatchThrown([&] { Utils::MainFiles::GetList(Pattern("missing"), list_); });
    // The 3 in the text is the value of ERROR_PATH_NOT_FOUND, whose system message follows it.
    EXPECT_EQ(thrown.text, "\nОшибка в методе \"Utils::MainFiles::GetList()\".\n"
                           "Не получен системный дескриптор поиска.\n"
                           "\nLast Error 3.\n" +
                               Testing::SystemMessage(ERROR_PATH_NOT_FOUND) + "\n");
    EXPECT_TRUE(list_.empty());
}

// The real folders a search on pattern yields, in its order, straight from the system.
std::vector<std::string> SearchedFolders(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE search = Sys::FindFirstFileA(pattern.c_str(), &entry);
    // A failed first search gives no handle to close, and the caller gets an empty list.
    if (search == INVALID_HANDLE_VALUE) return names;
    // The first call has already filled entry, so it is examined before the search moves on.
    do {
        const std::string name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..")
            names.push_back(name);
    } while (Sys::FindNextFileA(search, &entry));
    Sys::FindClose(search);
    return names;
}

// A drive root yields no entries of its own or of a parent: its very first entries are real.
TEST_F(GetListTest, ADriveRootKeepsEveryFolder) {
    // Under Wine and in the Linux build, drive Z: is the root of the Linux file system.
    if (Utils::GetPathKind("Z:\\tmp") != Utils::PathKind::Folder)
        GTEST_SKIP() << "no drive Z: holding the Linux file system";
    const std::vector<std::string> folders = SearchedFolders("Z:\\*");
    Utils::MainFiles::GetList("Z:\\*", list_);
    EXPECT_EQ(Names(list_), folders);
    // Two empty lists would also be equal above; tmp is known to exist from the check at the
    // start, so it proves that something was listed.
    EXPECT_TRUE(Contains(Names(list_), "tmp"));
}

TEST_F(GetListTest, AFailedContinuationEndsTheListingQuietly) {
    for (const char* name : {"A", "B", "C"}) tree_.MakeFolder(name);
    Utils::MainFiles::GetList(Pattern(), list_);
    const std::vector<std::string> all = Names(list_);
    ASSERT_EQ(all.size(), 3u);
    // Fails the first continuation, then the second, and so on, until a run ends without reaching
    // the fault. If the search yields ., .., A, B and C, failing the third continuation leaves
    // only A, the fifth leaves all three names, and the sixth is never made.
    for (std::uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE("continuation " + std::to_string(nth) + " fails");
        Fault::Arm({.call = Fault::Call::FindNextFileA, .nth = nth, .error = ERROR_GEN_FAILURE});
        const std::uint32_t count = Utils::MainFiles::GetList(Pattern(), list_);
        // Whether the fault fired is read before the disarm, and the disarm comes before the
        // checks, so an ASSERT that returns early leaves no fault armed for later tests.
        const bool fired = Fault::Fired();
        Fault::Disarm();
        const std::vector<std::string> names = Names(list_);
        EXPECT_EQ(count, names.size());
        // Keeps the iterator arithmetic below inside all, as a longer result would run past its
        // end.
        ASSERT_LE(names.size(), all.size());
        EXPECT_EQ(names, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(names.size())));
        if (!fired) {
            EXPECT_EQ(names, all);
            break;
        }
    }
}

}  // namespace
