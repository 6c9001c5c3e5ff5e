// Where the one write of a symbols.sel may go: only to a file named symbols.sel, never through a
// link to another file, and only while no other program has changed the file since it was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "support/trace_sinks.h"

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
            Testing::CatchThrown([&] { SortSymbolFile(tree_.Path("S"), Testing::TraceFor(false), file_, working_, ordered_); });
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
    const char* shownTarget;  // the target as the box shows it
};

// The code page form of the final path is where the file is looked up again: it must lead back to
// the open file, as it would not where the system put one letter for another in it.
const LinkCase linkCases[] = {
    {"a text file", "\\\\?\\Z:\\tmp\\x\\victim.txt", "Z:\\tmp\\x\\victim.txt"},
    {"a file on a network share", "\\\\?\\UNC\\server\\share\\victim.txt", "\\\\server\\share\\victim.txt"},
    {"a symbols.sel where no file is", "\\\\?\\Z:\\Other\\MetaTrader 4\\history\\Broker\\symbols.sel",
     "Z:\\Other\\MetaTrader 4\\history\\Broker\\symbols.sel"},
    {"a path without the long-path prefix", "Z:\\x\\victim.txt", "Z:\\x\\victim.txt"},
};

TEST_F(FileIdentityTest, AFinalPathThatDoesNotLeadBackToTheFileIsALinkToAnotherFile) {
    Sys::Table().GetFinalPathNameByHandleA = PretendFinalPath;
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(c.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        pretendedFinalPath = c.finalPath;
        const Testing::Thrown thrown = Sort();
        EXPECT_EQ(thrown.text, Testing::LinkText(Path(), c.shownTarget));
        EXPECT_FALSE(wrote_);
        EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), kFile);
    }
}

TEST_F(FileIdentityTest, AFinalPathToAnotherSymbolsSelIsALinkToAnotherFile) {
    tree_.MakeFolder("Other");
    tree_.MakeFile("Other\\symbols.sel", kFile);
    Sys::Table().GetFinalPathNameByHandleA = PretendFinalPath;
    tree_.MakeFile("S\\symbols.sel", kFile);
    pretendedFinalPath = "\\\\?\\" + tree_.Path("Other\\symbols.sel");
    const Testing::Thrown thrown = Sort();
    EXPECT_EQ(thrown.text, Testing::LinkText(Path(), tree_.Path("Other\\symbols.sel")));
    EXPECT_FALSE(wrote_);
}

using WideText = std::basic_string<WCHAR>;

WideText pretendedLastName;

// The system's exact final path of the file, with its last name put in place of the real one.
DWORD WINAPI PretendExactLastName(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags) {
    WideText path(size, WCHAR{});
    const DWORD length = Sys::RealCalls().GetFinalPathNameByHandleW(file, path.data(), size, flags);
    path.resize(length);
    path = path.substr(0, path.rfind(WCHAR{'\\'}) + 1) + pretendedLastName;
    if (path.size() >= size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(path.size());
}

WideText Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

struct ExactNameCase {
    const char* what;
    std::u16string_view name;
    bool sorted;
};

const ExactNameCase exactNameCases[] = {
    {"symbols.sel", u"symbols.sel", true},
    {"symbols.sel in other ASCII letter case", u"SYMBOLS.Sel", true},
    {"full-width letters that the code page makes symbols.sel", u"\uFF53\uFF59\uFF4D\uFF42\uFF4F\uFF4C\uFF53\uFF0E\uFF53\uFF45\uFF4C", false},
    {"an accented letter", u"s\u00FDmbols.sel", false},
    {"a Cyrillic letter that looks like e", u"symbols.s\u0435l", false},
    {"a trailing dot", u"symbols.sel.", false},
    {"a trailing space", u"symbols.sel ", false},
    {"a name that begins like symbols.sel", u"symbols.sel.bak", false},
};

TEST_F(FileIdentityTest, OnlyTheExactNameSymbolsSelInAnyAsciiCaseIsWritten) {
    Sys::Table().GetFinalPathNameByHandleW = PretendExactLastName;
    for (const ExactNameCase& c : exactNameCases) {
        SCOPED_TRACE(c.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        pretendedLastName = Wide(c.name);
        const Testing::Thrown thrown = Sort();
        if (c.sorted) {
            EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
            EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), Testing::SortedFileBytes(kFile));
        } else {
            EXPECT_EQ(thrown.text, Testing::LinkText(Path(), Path()));
            EXPECT_FALSE(wrote_);
            EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), kFile);
        }
    }
}

// Wine makes no Unix symbolic links for a Windows program, so there the end-to-end tests, which
// make them from Linux, stand in for these.
constexpr char kNoSymbolicLinks[] = "Wine makes no symbolic links for a Windows program; the end-to-end tests do";

// The targets' names as they are on disk (UTF-8 on Linux), each a file of the user's that would
// pass for five records.
const char* const kLinkTargets[] = {
    "victim.txt",
    "\xEF\xBD\x93\xEF\xBD\x99\xEF\xBD\x8D\xEF\xBD\x82\xEF\xBD\x8F\xEF\xBD\x8C\xEF\xBD\x93\xEF\xBC\x8E\xEF\xBD\x93"
    "\xEF\xBD\x85\xEF\xBD\x8C",  // full-width symbols.sel
    "s\xC3\xBDmbols.sel",                // with an accented y
    "symbols.sel.",
    "symbols.sel ",
    "b\\symbols.sel",  // a backslash inside the Unix name
};

TEST_F(FileIdentityTest, ASymbolicLinkToAnotherFileIsNotWritten) {
    for (const char* target : kLinkTargets) {
        SCOPED_TRACE(target);
        const fs::path victim = tree_.Native("") / fs::u8path(target);
        std::ofstream(victim, std::ios::binary) << kVictim;
        std::error_code error;
        fs::remove(tree_.Native("S\\symbols.sel"), error);
        fs::create_symlink(victim, tree_.Native("S\\symbols.sel"), error);
        if (error) GTEST_SKIP() << kNoSymbolicLinks;
        const Testing::Thrown thrown = Sort();
        const std::string refused = Testing::LinkText(Path(), "");
        EXPECT_TRUE(thrown.text && thrown.text->starts_with(refused.substr(0, refused.find("\nФайл не"))))
            << thrown.text.value_or("");
        EXPECT_FALSE(wrote_);
        std::ifstream read(victim, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), kVictim);
        fs::remove(victim);
    }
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

// A file with another name (a hard link) may be any file of the user's under that name, and no
// name of it is more its own than another: it is not written, whichever name the run found.
TEST_F(FileIdentityTest, AFileWithOtherNamesIsNotWritten) {
    tree_.MakeFile("victim.bin", kFile);
    fs::create_hard_link(tree_.Native("victim.bin"), tree_.Native("S\\symbols.sel"));
    const Testing::Thrown thrown = Sort();
    EXPECT_EQ(thrown.text, Testing::OtherNamesText(Path()));
    EXPECT_FALSE(wrote_);
    EXPECT_EQ(tree_.ReadFile("victim.bin"), kFile);
}

// What the system tells of a reparse point: the status of the file there, the attribute, and the
// tag pretendedTag, or a failure with pretendedTagError when that is set.
DWORD pretendedTag = 0;
DWORD pretendedTagError = ERROR_SUCCESS;

BOOL WINAPI PretendReparsePoint(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (!Sys::RealCalls().GetFileInformationByHandle(file, information)) return FALSE;
    information->dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
    return TRUE;
}

BOOL WINAPI PretendReparseTag(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    if (kind != FileAttributeTagInfo) return Sys::RealCalls().GetFileInformationByHandleEx(file, kind, information, size);
    if (pretendedTagError != ERROR_SUCCESS) {
        Sys::SetLastError(pretendedTagError);
        return FALSE;
    }
    *static_cast<FILE_ATTRIBUTE_TAG_INFO*>(information) = {FILE_ATTRIBUTE_REPARSE_POINT, pretendedTag};
    return TRUE;
}

struct ReparseCase {
    const char* what;
    DWORD tag;
    DWORD error;    // of the tag's query, if it fails
    bool refused;   // and left as it was
};

// A file mounted onto symbols.sel may be any file of the user's, though its final path is the
// symbols.sel path itself: it is refused as a link to that path. A file that a filter driver
// keeps is a reparse point too, and is the file itself: it is sorted.
TEST_F(FileIdentityTest, AReparsePointIsRefusedOnlyWhenItLeadsToAnotherFile) {
    Sys::Table().GetFileInformationByHandle = PretendReparsePoint;
    Sys::Table().GetFileInformationByHandleEx = PretendReparseTag;
    const ReparseCase cases[] = {
        {"a mount point", 0xA0000003, ERROR_SUCCESS, true},
        {"a symbolic link", 0xA000000C, ERROR_SUCCESS, true},
        {"a cloud-file placeholder", 0x9000001A, ERROR_SUCCESS, false},
        {"a deduplicated file", 0x80000013, ERROR_SUCCESS, false},
        {"a tag the system does not give", 0, ERROR_ACCESS_DENIED, true},
    };
    for (const ReparseCase& c : cases) {
        SCOPED_TRACE(c.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        pretendedTag = c.tag;
        pretendedTagError = c.error;
        const Testing::Thrown thrown = Sort();
        if (c.error != ERROR_SUCCESS) EXPECT_EQ(thrown.text, Testing::ReparseTagText(Path(), c.error));
        else if (c.refused) EXPECT_EQ(thrown.text, Testing::LinkText(Path(), Path()));
        else EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
        EXPECT_EQ(wrote_, !c.refused);
        EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), c.refused ? kFile : Testing::SortedFileBytes(kFile));
    }
}

// ---- Another writer -----------------------------------------------------------------------------

// What another program does to the file once the run has read its last record. Byte changes go
// through the run's own handle, which a Windows program may still write however it was shared.
struct Change {
    const char* what;
    std::function<bool(HANDLE, const Testing::TempTree&)> make;  // false: this system cannot make it
    std::function<std::string(const Testing::TempTree&)> after;  // what then stands at the path
};

std::function<bool(HANDLE)> pendingChange;
bool changeMade = false;
DWORD recordsEnd = 0;

BOOL WINAPI ReadThenChange(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    const Sys::Calls& real = Sys::RealCalls();
    const BOOL done = real.ReadFile(file, buffer, toRead, read, overlapped);
    const DWORD position = real.SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (pendingChange && position == recordsEnd) {
        changeMade = pendingChange(file);
        real.SetFilePointer(file, static_cast<LONG>(position), nullptr, FILE_BEGIN);
        pendingChange = nullptr;
    }
    return done;
}

void WriteThrough(HANDLE file, LONG distance, DWORD moveMethod, const std::string& bytes) {
    const Sys::Calls& real = Sys::RealCalls();
    DWORD written = 0;
    real.SetFilePointer(file, distance, nullptr, moveMethod);
    real.WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

const std::string kAdded = Testing::RecordBytes(MakeRecords({"NEW1", "NEW2"}));
const std::string kZRecord = Testing::RecordBytes(MakeRecords({"ZZZ"}));
const std::string kFirstWrittenOver = kFile.substr(0, 4) + kZRecord + kFile.substr(4 + 128);
const std::string kOtherFile = SymbolFileBytes(MakeRecords({"B", "A"}));

std::string AtPath(const Testing::TempTree& tree) {
    std::error_code error;
    if (!fs::exists(tree.Native("S\\symbols.sel"), error)) return "(no file)";
    return tree.ReadFile("S\\symbols.sel");
}

// Puts the last-write time back to what it was; false where the system refuses that to another
// opener (Windows, while the run holds the file without sharing writes).
bool PutTimeBack(const Testing::TempTree& tree, fs::file_time_type time) {
    std::error_code error;
    fs::last_write_time(tree.Native("S\\symbols.sel"), time, error);
    return !error;
}

const Change changes[] = {
    {"two records added behind the rest",
     [](HANDLE file, const auto&) { return WriteThrough(file, 0, FILE_END, kAdded), true; },
     [](const auto&) { return kFile + kAdded; }},
    // Same size: only the time of the write tells.
    {"the first record written over",
     [](HANDLE file, const auto&) { return WriteThrough(file, 4, FILE_BEGIN, kZRecord), true; },
     [](const auto&) { return kFirstWrittenOver; }},
    // Same size and the same last-write time: the change time and the records tell.
    {"the first record written over, the last-write time put back",
     [](HANDLE file, const auto& tree) {
         const fs::file_time_type time = fs::last_write_time(tree.Native("S\\symbols.sel"));
         WriteThrough(file, 4, FILE_BEGIN, kZRecord);
         return PutTimeBack(tree, time);
     },
     [](const auto&) { return kFirstWrittenOver; }},
    // The system's own open of the file refuses both on Windows, which shares no deleting.
    {"another file renamed over it",
     [](HANDLE, const auto& tree) {
         tree.MakeFile("S\\new.sel", kOtherFile);
         std::error_code error;
         fs::rename(tree.Native("S\\new.sel"), tree.Native("S\\symbols.sel"), error);
         return !error;
     },
     [](const auto&) { return kOtherFile; }},
    {"deleted",
     [](HANDLE, const auto& tree) {
         std::error_code error;
         return fs::remove(tree.Native("S\\symbols.sel"), error);
     },
     [](const auto&) { return std::string("(no file)"); }},
};

TEST_F(FileIdentityTest, AFileChangedAfterItsReadsIsNotWritten) {
    Sys::Table().ReadFile = ReadThenChange;
    recordsEnd = static_cast<DWORD>(4 + 4 * kSymbolRecordSize);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        tree_.MakeFile("S\\symbols.sel", kFile);
        // Older than any write the test makes, whatever the file system's clock steps.
        fs::last_write_time(tree_.Native("S\\symbols.sel"),
                            fs::last_write_time(tree_.Native("S\\symbols.sel")) - std::chrono::hours(24));
        changeMade = false;
        pendingChange = [&](HANDLE file) { return change.make(file, tree_); };
        const Testing::Thrown thrown = Sort();
        if (!changeMade) continue;  // refused by the system, as on Windows for a file held open
        EXPECT_EQ(thrown.text, Testing::ChangedText(Path()));
        EXPECT_FALSE(wrote_);
        EXPECT_EQ(AtPath(tree_), change.after(tree_));
    }
}

// A change within one tick of a coarse clock (FAT, some network shares) leaves both times as they
// were: the records read again tell.
BY_HANDLE_FILE_INFORMATION firstInformation{};
FILE_BASIC_INFO firstBasicInformation{};
bool timesKept = false;

BOOL WINAPI InformationAsFirstGiven(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    const BOOL done = Sys::RealCalls().GetFileInformationByHandle(file, information);
    if (!timesKept) firstInformation = *information;
    information->ftLastWriteTime = firstInformation.ftLastWriteTime;
    return done;
}

BOOL WINAPI BasicInformationAsFirstGiven(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    const BOOL done = Sys::RealCalls().GetFileInformationByHandleEx(file, kind, information, size);
    auto* basic = static_cast<FILE_BASIC_INFO*>(information);
    if (!timesKept) firstBasicInformation = *basic;
    timesKept = true;
    basic->ChangeTime = firstBasicInformation.ChangeTime;
    return done;
}

// Names in an order far from sorted; 70 000 records are nine blocks of the digest, more than are
// digested on one thread.
std::string ManyRecordsFile(std::size_t count) {
    std::string file = "HEAD";
    for (std::size_t index = 0; index < count; ++index) {
        std::string record = "S" + std::to_string(index * 7919 % count);
        record.resize(kSymbolRecordSize, '\0');
        file += record;
    }
    return file;
}

TEST_F(FileIdentityTest, AChangeTheTimesCannotShowIsFoundInTheRecords) {
    Sys::Table().ReadFile = ReadThenChange;
    Sys::Table().GetFileInformationByHandle = InformationAsFirstGiven;
    Sys::Table().GetFileInformationByHandleEx = BasicInformationAsFirstGiven;
    const struct {
        const char* what;
        std::size_t records;
        std::optional<std::size_t> changed;  // the record written over, if any
    } cases[] = {
        {"the first of four records written over", 4, 0},
        {"the last of 70 000 records written over", 70000, 69999},
        {"70 000 records left alone", 70000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.records == 4 ? kFile : ManyRecordsFile(c.records);
        tree_.MakeFile("S\\symbols.sel", bytes);
        recordsEnd = static_cast<DWORD>(4 + c.records * kSymbolRecordSize);
        timesKept = false;
        std::string after = bytes;
        if (c.changed) {
            const auto offset = static_cast<LONG>(4 + *c.changed * kSymbolRecordSize);
            after.replace(static_cast<std::size_t>(offset), kSymbolRecordSize, kZRecord);
            pendingChange = [offset](HANDLE file) { return WriteThrough(file, offset, FILE_BEGIN, kZRecord), true; };
        }
        const Testing::Thrown thrown = Sort();
        pendingChange = nullptr;
        if (c.changed) {
            EXPECT_EQ(thrown.text, Testing::ChangedText(Path()));
            EXPECT_FALSE(wrote_);
            EXPECT_EQ(tree_.ReadFile("S\\symbols.sel"), after);
        } else {
            EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
            EXPECT_TRUE(wrote_);
        }
    }
}

// ---- A file too large for its size ----------------------------------------------------------------

// 4 GiB and 388 bytes, sparse: its size in 32 bits would be 388, three records.
TEST_F(FileIdentityTest, AFileOf4GiBOrMoreIsNotWritten) {
    tree_.MakeFile("S\\symbols.sel", kFile);
    std::error_code error;
    fs::resize_file(tree_.Native("S\\symbols.sel"), (std::uintmax_t{1} << 32) + 388, error);
    if (error) GTEST_SKIP() << "no file of 4 GiB can be made here: " << error.message();
    const Testing::Thrown thrown = Sort();
    EXPECT_EQ(thrown.text, Testing::TooLargeText(Path()));
    EXPECT_FALSE(wrote_);
    std::string head(kFile.size(), '\0');
    std::ifstream(tree_.Native("S\\symbols.sel"), std::ios::binary).read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, kFile);
    fs::remove(tree_.Native("S\\symbols.sel"));
}

}  // namespace
