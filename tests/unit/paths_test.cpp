/*
 * Checks the path helpers in three ways. Text rules are driven by one table whose rows give a path
 * and the answer of seven functions to it. The current folder is tested by swapping one entry of
 * the shared Sys table for a function that reports a chosen folder, by arming a fault, and by
 * asking the real process. Path kinds are looked up in a temporary tree, because they depend on
 * what exists on disk. The Sys table and the armed fault outlive a single test, so whoever changes
 * them has to put them back.
 */
#include "utils/paths.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

// Rows are filled by position and six of the fields after the path are strings, so two swapped
// columns still compile. Keep the field order and the rows in step.
struct PathRow {
    std::string path;
    bool valid;
    std::string stripped;
    std::string added;
    std::string folderPart;
    std::string lastComponent;
    std::string nameNoExtension;
    std::string extension;
};

std::string Xs(std::size_t count) { return std::string(count, 'x'); }

std::vector<PathRow> PathRows() {
    return {
        {"C:\\T\\history", true, "C:\\T\\history", "C:\\T\\history\\", "C:\\T\\", "history", "history", ""},
        {"C:\\T\\history\\", true, "C:\\T\\history", "C:\\T\\history\\", "C:\\T\\history\\", "history\\", "", ""},
        {"C:\\T\\symbols.sel", true, "C:\\T\\symbols.sel", "C:\\T\\symbols.sel\\", "C:\\T\\", "symbols.sel",
         "symbols", "sel"},
        {"symbols.sel", true, "symbols.sel", "symbols.sel\\", "", "symbols.sel", "symbols", "sel"},
        {"C:\\T.d\\file", true, "C:\\T.d\\file", "C:\\T.d\\file\\", "C:\\T.d\\", "file", "file", ""},
        {"C:\\T\\a.b.c", true, "C:\\T\\a.b.c", "C:\\T\\a.b.c\\", "C:\\T\\", "a.b.c", "a.b", "c"},
        {"C:\\T\\.ini", true, "C:\\T\\.ini", "C:\\T\\.ini\\", "C:\\T\\", ".ini", "", "ini"},
        {"C:\\T\\file.", true, "C:\\T\\file.", "C:\\T\\file.\\", "C:\\T\\", "file.", "file", ""},
        {"C:\\", true, "C:", "C:\\", "C:\\", "C:\\", "", ""},
        {"C:", true, "C:", "C:\\", "", "C:", "C:", ""},
        {"x", false, "x", "x", "", "x", "x", ""},
        {"", false, "", "", "", "", "", ""},
        // A lone backslash is too short for the trailing-backslash rules.
        {"\\", false, "\\", "\\", "\\", "", "", ""},
        // Only one of two final backslashes goes.
        {"C:\\T\\\\", true, "C:\\T\\", "C:\\T\\\\", "C:\\T\\\\", "\\", "", ""},
        {"a\\", true, "a", "a\\", "a\\", "a\\", "", ""},
        // 260 bytes is still valid, so a backslash is added or removed at that length.
        {"C:\\" + Xs(257), true, "C:\\" + Xs(257), "C:\\" + Xs(257) + "\\", "C:\\", Xs(257), Xs(257), ""},
        {"C:\\" + Xs(256) + "\\", true, "C:\\" + Xs(256), "C:\\" + Xs(256) + "\\", "C:\\" + Xs(256) + "\\",
         Xs(256) + "\\", "", ""},
        // 261 bytes is not: both rules leave the path as it is.
        {"C:\\" + Xs(258), false, "C:\\" + Xs(258), "C:\\" + Xs(258), "C:\\", Xs(258), Xs(258), ""},
        {"C:\\" + Xs(257) + "\\", false, "C:\\" + Xs(257) + "\\", "C:\\" + Xs(257) + "\\",
         "C:\\" + Xs(257) + "\\", "", "", ""},
    };
}

class PathTextTest : public testing::TestWithParam<PathRow> {};

TEST_P(PathTextTest, SplitsAndJoinsTheTextAsItsRowSays) {
    const PathRow& row = GetParam();
    // These checks do not stop at the first failure, so one run shows which of the seven functions
    // disagree with the row.
    EXPECT_EQ(Utils::IsValidPath(row.path), row.valid);
    EXPECT_EQ(Utils::StripTrailingBackslash(row.path), row.stripped);
    EXPECT_EQ(Utils::AddTrailingBackslash(row.path), row.added);
    EXPECT_EQ(Utils::GetFolderPart(row.path), row.folderPart);
    EXPECT_EQ(Utils::GetLastComponent(row.path), row.lastComponent);
    EXPECT_EQ(Utils::GetNameNoExtension(row.path), row.nameNoExtension);
    EXPECT_EQ(Utils::GetExtension(row.path), row.extension);
}

// Without a name generator the tests are numbered by row position, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Examples, PathTextTest, testing::ValuesIn(PathRows()));

// Reports a chosen folder the way GetCurrentDirectoryA does: a buffer too small only learns the
// size it would need.
class ReportedFolder {
public:
    // The old pointer is saved in the initialiser, before the body overwrites the table entry.
    explicit ReportedFolder(std::string folder) : saved_(Sys::Table().GetCurrentDirectoryA) {
        reported() = std::move(folder);
        Sys::Table().GetCurrentDirectoryA = Report;
    }
    ~ReportedFolder() { Sys::Table().GetCurrentDirectoryA = saved_; }
    ReportedFolder(const ReportedFolder&) = delete;
    ReportedFolder& operator=(const ReportedFolder&) = delete;

private:
    // Report is a plain function pointer with no object to reach, so the folder is kept in a
    // static. Two objects alive at once would share this one text.
    static std::string& reported() {
        static std::string folder;
        return folder;
    }
    static DWORD WINAPI Report(DWORD size, LPSTR buffer) {
        const auto length = static_cast<DWORD>(reported().size());
        // The terminating zero counts: C:\Terminal has 11 bytes and needs a size of 12. A smaller
        // size returns 12 and leaves the buffer alone.
        if (length + 1 > size) return length + 1;
        reported().copy(buffer, length);
        // std::string::copy writes no terminating zero, so it is added here, and the returned
        // length leaves it out.
        buffer[length] = '\0';
        return length;
    }
    decltype(Sys::Calls::GetCurrentDirectoryA) saved_;
};

struct FolderRow {
    std::string reported;
    std::string expected;
};

class CurrentFolderTest : public testing::TestWithParam<FolderRow> {};

TEST_P(CurrentFolderTest, EndsInOneBackslashOrIsEmpty) {
    const ReportedFolder folder(GetParam().reported);
    EXPECT_EQ(Utils::GetCurrentFolder(), GetParam().expected);
}

// The 259-byte folder is the longest that fits: with its zero it fills 260 bytes, and the added
// backslash makes the result 260 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Folders, CurrentFolderTest,
    testing::Values(FolderRow{"C:\\", "C:\\"}, FolderRow{"C:\\Terminal", "C:\\Terminal\\"},
                    FolderRow{"C:\\" + Xs(256), "C:\\" + Xs(256) + "\\"},
                    // 260 bytes and its zero byte do not fit the 260-byte buffer.
                    FolderRow{"C:\\" + Xs(257), ""}));

TEST(CurrentFolder, AFailedQueryGivesAnEmptyText) {
    Fault::Arm({.call = Fault::Call::GetCurrentDirectoryA, .nth = 1, .error = ERROR_ACCESS_DENIED});
    const std::string folder = Utils::GetCurrentFolder();
    // Disarmed before the check, so that the fault cannot reach calls made later.
    Fault::Disarm();
    EXPECT_EQ(folder, "");
}

TEST(CurrentFolder, IsTheProcesssFolder) {
    const std::string folder = Utils::GetCurrentFolder();
    // Stops the test here on an empty text, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ(Utils::GetPathKind(folder), Utils::PathKind::Folder);
}

class PathKindTest : public testing::Test {
protected:
    void SetUp() override {
        tree_.MakeFolder("server");
        tree_.MakeFile("server\\symbols.sel", "data");
    }
    Testing::TempTree tree_;
};

TEST_F(PathKindTest, TellsFilesFoldersAndMissingPathsApart) {
    const struct {
        std::string path;
        Utils::PathKind kind;
    } cases[] = {
        {tree_.Path("server\\symbols.sel"), Utils::PathKind::File},
        {tree_.Path("server"), Utils::PathKind::Folder},
        {tree_.Path("server") + "\\", Utils::PathKind::Folder},
        {tree_.Path("server\\missing.sel"), Utils::PathKind::Absent},
        {tree_.Path("missing\\symbols.sel"), Utils::PathKind::Absent},
    };
    const std::uint32_t searchesBefore = Sys::OpenSearches();
    for (const auto& c : cases) EXPECT_EQ(Utils::GetPathKind(c.path), c.kind) << c.path;
    // A lookup must close any search it opens. The count is compared with the earlier one rather
    // than with zero, so searches left open elsewhere do not matter.
    EXPECT_EQ(Sys::OpenSearches(), searchesBefore);
}

}  // namespace
