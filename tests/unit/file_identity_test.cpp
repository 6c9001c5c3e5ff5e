// Where the one write of a symbols.sel may go: only to a file named symbols.sel, never through a
// link to another file, and only while no other program has changed the file since it was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/symbol_file.h"
#include "platform/fault.h"
#include "platform/sys.h"
#include "support/failure_texts.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/thrown.h"

namespace {

namespace fs = std::filesystem;

using Testing::MakeRecords;
using Testing::SymbolFileBytes;

const std::string kFile = SymbolFileBytes(MakeRecords({"USDJPY", "AUDCAD", "GOLD", "EURUSD"}), "rest");
// A text file of the user's, 644 bytes, as a link may lead to one.
const std::string kVictim = [] {
    std::string lines;
    for (int line = 0; lines.size() < 644; ++line) lines += "line " + std::to_string(line) + " of the user's notes\n";
    return lines.substr(0, 644);
}();

std::vector<HANDLE> writtenHandles;

BOOL WINAPI NoteWrite(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    writtenHandles.push_back(file);
    return Sys::RealCalls().WriteFile(file, buffer, count, written, overlapped);
}

class FileIdentityTest : public testing::Test {
protected:
    FileIdentityTest() { tree_.MakeFolder("S"); }
    ~FileIdentityTest() override {
        Fault::Disarm();
        Sys::Table() = saved_;
    }

    // Sorts S\symbols.sel; what it threw, and whether the run wrote the file or left anything beside
    // it (its backup is written and removed again when the file is refused). The file is closed
    // afterwards, so that the test may make it anew, whatever sharing the run opened it with.
    Testing::Thrown Sort() {
        writtenHandles.clear();
        Sys::Table().WriteFile = NoteWrite;
        const Testing::Thrown thrown =
            Testing::CatchThrown([&] { SortSymbolFile(tree_.Path("S"), false, file_, working_, ordered_); });
        wrote_ = std::find(writtenHandles.begin(), writtenHandles.end(), file_.Handle) != writtenHandles.end() ||
                 fs::exists(tree_.Native("S\\symbols.sel.sorting-backup"));
        file_.Close(file_.Handle);
        return thrown;
    }

    std::string Path() const { return tree_.Path("S\\symbols.sel"); }

    Testing::TempTree tree_;
    Utils::FileHdd file_;
    SymbolList working_;
    SymbolList ordered_;
    bool wrote_ = false;

private:
    const Sys::Calls saved_ = Sys::Table();
};

// ---- Links --------------------------------------------------------------------------------------

std::string pretendedFinalPath;

// The system's answer for a handle that leads to pretendedFinalPath.
DWORD WINAPI PretendFinalPath(HANDLE, LPSTR buffer, DWORD size, DWORD) {
    const auto length = static_cast<DWORD>(pretendedFinalPath.size());
    if (length >= size) return length + 1;
    std::memcpy(buffer, pretendedFinalPath.c_str(), length + 1);
    return length;
}

struct LinkCase {
    const char* what;
    const char* finalPath;
    const char* refusedTarget;  // the target the box shows; null for a file that is sorted
};

const LinkCase linkCases[] = {
    {"another terminal's symbols.sel", "\\\\?\\Z:\\Other\\MetaTrader 4\\history\\Broker\\symbols.sel", nullptr},
    {"symbols.sel in other letter case", "\\\\?\\C:\\Terminal\\history\\Broker\\SYMBOLS.Sel", nullptr},
    {"a symbols.sel on a network share", "\\\\?\\UNC\\server\\share\\symbols.sel", nullptr},
    {"a text file", "\\\\?\\Z:\\tmp\\x\\victim.txt", "Z:\\tmp\\x\\victim.txt"},
    {"a file on a network share", "\\\\?\\UNC\\server\\share\\victim.txt", "\\\\server\\share\\victim.txt"},
    {"a name that begins like symbols.sel", "\\\\?\\Z:\\x\\symbols.sel.bak", "Z:\\x\\symbols.sel.bak"},
    {"a name with a Cyrillic е that looks the same", "\\\\?\\Z:\\x\\symbols.sеl", "Z:\\x\\symbols.sеl"},
    {"a path without the long-path prefix", "Z:\\x\\victim.txt", "Z:\\x\\victim.txt"},
};

TEST_F(FileIdentityTest, OnlyAFileNamedSymbolsSelIsWrittenWhereverTheLinkLeads) {
    Sys::Table().GetFinalPathNameByHandleA = PretendFinalPath;
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(c.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        pretendedFinalPath = c.finalPath;
        const Testing::Thrown thrown = Sort();
        if (c.refusedTarget) {
            EXPECT_EQ(thrown.text, Testing::LinkText(Path(), c.refusedTarget));
            EXPECT_FALSE(wrote_);
            EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), kFile);
        } else {
            EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
            EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), Testing::SortedFileBytes(kFile));
        }
    }
}

// Wine makes no Unix symbolic links for a Windows program, so there the end-to-end tests, which
// make them from Linux, stand in for these.
constexpr char kNoSymbolicLinks[] = "Wine makes no symbolic links for a Windows program; the end-to-end tests do";

TEST_F(FileIdentityTest, ASymbolicLinkToAnotherFileIsNotWritten) {
    tree_.MakeFile("victim.txt", kVictim);
    std::error_code error;
    fs::create_symlink(tree_.Native("victim.txt"), tree_.Native("S\\symbols.sel"), error);
    if (error) GTEST_SKIP() << kNoSymbolicLinks;
    const Testing::Thrown thrown = Sort();
    EXPECT_EQ(thrown.text, Testing::LinkText(Path(), tree_.Path("victim.txt")));
    EXPECT_FALSE(wrote_);
    EXPECT_EQ(tree_.ReadFile("victim.txt"), kVictim);
}

struct FollowedLinkCase {
    const char* what;
    const char* target;  // what the link points to, in the tree; the file is Other\symbols.sel
    const char* link;    // the server folder S or its symbols.sel
    bool folder;
};

TEST_F(FileIdentityTest, SymbolicLinksThatLeadToASymbolsSelAreFollowed) {
    const FollowedLinkCase cases[] = {
        {"a link to another terminal's symbols.sel", "Other\\symbols.sel", "S\\symbols.sel", false},
        {"a server folder that is a link to a folder", "Other", "S", true},
    };
    for (const FollowedLinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tree_.Native("S"));
        fs::remove_all(tree_.Native("Other"));
        tree_.MakeFolder("Other");
        tree_.MakeFile("Other\\symbols.sel", kFile);
        if (!c.folder) tree_.MakeFolder("S");
        std::error_code error;
        if (c.folder) fs::create_directory_symlink(tree_.Native(c.target), tree_.Native(c.link), error);
        else fs::create_symlink(tree_.Native(c.target), tree_.Native(c.link), error);
        if (error) GTEST_SKIP() << kNoSymbolicLinks;
        const Testing::Thrown thrown = Sort();
        EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
        EXPECT_EQ(tree_.ReadFile("Other\\symbols.sel"), Testing::SortedFileBytes(kFile));
    }
}

// A hard link is the file itself under the name symbols.sel: no name of it is more its own than
// another, and it can only be made to a file on the same file system that its maker may use.
TEST_F(FileIdentityTest, AHardLinkNamedSymbolsSelIsTheFileItselfAndIsSorted) {
    tree_.MakeFile("victim.bin", kFile);
    fs::create_hard_link(tree_.Native("victim.bin"), tree_.Native("S\\symbols.sel"));
    const Testing::Thrown thrown = Sort();
    EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
    EXPECT_EQ(tree_.ReadFile("victim.bin"), Testing::SortedFileBytes(kFile));
}

// ---- Another writer -----------------------------------------------------------------------------

// What another program does to the file, through a handle of its own that ignores share modes:
// writes bytes at an offset from the start, or behind the end.
struct Change {
    const char* what;
    LONG distance;
    DWORD moveMethod;
    std::string bytes;
    std::string after;  // the file as the change leaves it
};

std::optional<Change> pendingChange;
DWORD recordsEnd = 0;

// Reads as the system does; once the run has read its last record, the other program changes the
// file (through the run's handle, which a Windows program may still write however it was shared).
BOOL WINAPI ReadThenChange(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    const Sys::Calls& real = Sys::RealCalls();
    const BOOL done = real.ReadFile(file, buffer, toRead, read, overlapped);
    const DWORD position = real.SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (pendingChange && position == recordsEnd) {
        DWORD written = 0;
        real.SetFilePointer(file, pendingChange->distance, nullptr, pendingChange->moveMethod);
        real.WriteFile(file, pendingChange->bytes.data(), static_cast<DWORD>(pendingChange->bytes.size()), &written,
                       nullptr);
        real.SetFilePointer(file, static_cast<LONG>(position), nullptr, FILE_BEGIN);
        pendingChange.reset();
    }
    return done;
}

TEST_F(FileIdentityTest, AFileChangedAfterItsReadsIsNotWritten) {
    const std::string added = Testing::RecordBytes(MakeRecords({"NEW1", "NEW2"}));
    const std::string record = Testing::RecordBytes(MakeRecords({"ZZZ"}));
    const Change changes[] = {
        {"two records added behind the rest", 0, FILE_END, added, kFile + added},
        // Same size: only the time of the write tells.
        {"the first record written over", 4, FILE_BEGIN, record, kFile.substr(0, 4) + record + kFile.substr(4 + 128)},
    };
    Sys::Table().ReadFile = ReadThenChange;
    recordsEnd = static_cast<DWORD>(4 + 4 * kSymbolRecordSize);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        // Older than any write the test makes, whatever the file system's clock steps.
        fs::last_write_time(tree_.Native("S\\symbols.sel"),
                            fs::last_write_time(tree_.Native("S\\symbols.sel")) - std::chrono::hours(24));
        pendingChange = change;
        const Testing::Thrown thrown = Sort();
        EXPECT_FALSE(pendingChange) << "the file was not changed";
        EXPECT_EQ(thrown.text, Testing::ChangedText(Path()));
        EXPECT_FALSE(wrote_);
        EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), change.after);
    }
}

}  // namespace
