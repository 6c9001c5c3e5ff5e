// The sorting backup: its format (written, read back, torn), what a run does with one that a run
// ended part of the way left beside the file, and the file size limit checked before anything is
// written.
#include "app/journal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/records_digest.h"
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

const SymbolList kRecords = MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
const SymbolList kSorted = {kRecords[5], kRecords[3], kRecords[2], kRecords[1], kRecords[4], kRecords[0]};
const std::string kOriginal = SymbolFileBytes(kRecords, "tail");
const std::string kSortedFile = SymbolFileBytes(kSorted, "tail");

// A backup as a run leaves it once it has finished it, before or during the file's write.
std::string FinishedBackup(const SymbolList& records = kRecords, const SymbolList& sorted = kSorted,
                           std::uint64_t fileSize = kOriginal.size()) {
    return Testing::RecordBytes(records) + TrailerBytes({static_cast<std::uint32_t>(records.size()), fileSize,
                                                         RecordsDigest(records), RecordsDigest(sorted)});
}

// ---- The format ---------------------------------------------------------------------------------

TEST(SortingBackupFormat, AFinishedBackupTellsTheRecordsTheSizeAndTheSortedDigest) {
    const std::optional<SortingBackupContent> read = ReadSortingBackupBytes(FinishedBackup());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fileSize, kOriginal.size());
    EXPECT_EQ(Testing::RecordBytes(read->records), Testing::RecordBytes(kRecords));
    EXPECT_EQ(read->sortedDigest, RecordsDigest(kSorted));
}

// Cut at any length, or with any one byte changed, it is not a finished backup.
TEST(SortingBackupFormat, ABackupCutShortOrTornAnywhereIsNotFinished) {
    const std::string backup = FinishedBackup();
    for (std::size_t length = 0; length < backup.size(); ++length)
        EXPECT_FALSE(ReadSortingBackupBytes(backup.substr(0, length))) << "cut at " << length;
    for (std::size_t at = 0; at < backup.size(); ++at) {
        std::string torn = backup;
        torn[at] = static_cast<char>(torn[at] ^ 0x10);
        EXPECT_FALSE(ReadSortingBackupBytes(torn)) << "byte " << at << " changed";
    }
    EXPECT_FALSE(ReadSortingBackupBytes(backup + "x")) << "a byte more";
}

// ---- The verdict ------------------------------------------------------------------------------

// The file's records as a write ended after byte `written` of the record region leaves them.
SymbolList RecordsWrittenUpTo(std::size_t written) {
    return Testing::RecordsOf(kSortedFile.substr(0, 4 + written) + kOriginal.substr(4 + written));
}

SymbolList WithByte(SymbolList records, std::size_t at, char byte) {
    reinterpret_cast<char*>(records.data())[at] = byte;
    return records;
}

struct Judged {
    const char* what;
    bool backupThere;
    bool finished;
    std::uint64_t fileSize;
    std::optional<SymbolList> recordsNow;
    BackupVerdict verdict;
};

TEST(SortingBackupVerdict, JudgesWhatARunFindsBesideTheFileAndInIt) {
    const std::size_t region = kRecords.size() * kSymbolRecordSize;
    const std::uint64_t size = kOriginal.size();
    const SymbolList scattered = [&] {
        SymbolList records = kRecords;
        for (std::size_t at = 0; at < region; at += 2)
            reinterpret_cast<char*>(records.data())[at] = reinterpret_cast<const char*>(kSorted.data())[at];
        return records;
    }();
    const Judged cases[] = {
        {"no backup", false, false, size, std::nullopt, BackupVerdict::None},
        {"an unfinished backup", true, false, size, std::nullopt, BackupVerdict::Unfinished},
        {"a file of another size", true, true, size + 128, std::nullopt, BackupVerdict::Outdated},
        {"the records as read", true, true, size, kRecords, BackupVerdict::Whole},
        {"the records in order", true, true, size, kSorted, BackupVerdict::Whole},
        {"a write cut after one byte", true, true, size, RecordsWrittenUpTo(1), BackupVerdict::Torn},
        {"a write cut in the middle", true, true, size, RecordsWrittenUpTo(region / 2), BackupVerdict::Torn},
        {"every other byte written", true, true, size, scattered, BackupVerdict::Torn},
        {"a byte neither as read nor in order", true, true, size, WithByte(RecordsWrittenUpTo(200), 3 * 128, 'Z'),
         BackupVerdict::Outdated},
    };
    for (const Judged& c : cases) {
        BackupFindings found;
        found.backupThere = c.backupThere;
        if (c.finished) found.backup = FinishedBackupOf(FinishedBackup());
        found.fileSize = c.fileSize;
        EXPECT_EQ(VerdictNeedsRecords(found), c.recordsNow.has_value()) << c.what;
        found.recordsNow = c.recordsNow;
        EXPECT_EQ(JudgeSortingBackup(found), c.verdict) << c.what;
    }
}

// A backup whose records in order are not those it names was made by another order: unfinished.
TEST(SortingBackupVerdict, ABackupOfAnotherOrderIsNoFinishedBackup) {
    ASSERT_TRUE(FinishedBackupOf(FinishedBackup()));
    EXPECT_EQ(Testing::RecordBytes(FinishedBackupOf(FinishedBackup())->sorted), Testing::RecordBytes(kSorted));
    EXPECT_FALSE(FinishedBackupOf(FinishedBackup(kRecords, kRecords)));
}

// ---- Runs that find a backup --------------------------------------------------------------------

class SortingBackupTest : public testing::Test {
protected:
    SortingBackupTest() { tree_.MakeFolder("S"); }
    ~SortingBackupTest() override {
        Fault::Disarm();
        Sys::Table() = saved_;
    }

    Testing::Thrown Sort(const std::string& folder = "S") {
        const Testing::Thrown thrown =
            Testing::CatchThrown([&] { SortSymbolFile(tree_.Path(folder), Testing::TraceFor(false), file_, working_, ordered_); });
        file_.Close(file_.Handle);
        return thrown;
    }

    std::string File() const { return tree_.ReadFile("S\\symbols.sel"); }
    std::string Path() const { return tree_.Path("S\\symbols.sel"); }
    bool Exists(const std::string& suffix) const { return fs::exists(tree_.Native("S\\symbols.sel" + suffix)); }

    Testing::TempTree tree_;
    Utils::FileHdd file_;
    SymbolList working_;
    SymbolList ordered_;

private:
    const Sys::Calls saved_ = Sys::Table();
};

// The file as a write ended after byte `written` of the record region leaves it.
std::string WrittenUpTo(std::size_t written) {
    return kSortedFile.substr(0, 4 + written) + kOriginal.substr(4 + written);
}

TEST_F(SortingBackupTest, AFileThatAnInterruptedWriteLeftAtAnyPointIsPutBackAndSorted) {
    const std::size_t region = kRecords.size() * kSymbolRecordSize;
    for (const std::size_t written : {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{128},
                                      std::size_t{200}, region / 2, region - 1, region}) {
        SCOPED_TRACE("written up to byte " + std::to_string(written));
        tree_.MakeFile("S\\symbols.sel", WrittenUpTo(written));
        tree_.MakeFile("S\\symbols.sel.sorting-backup", FinishedBackup());
        const Testing::Thrown thrown = Sort();
        EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
        EXPECT_EQ(File(), kSortedFile);
        EXPECT_FALSE(Exists(".sorting-backup"));
    }
}

// Pages of a write reach the disk in any order; a power cut may leave any of them.
TEST_F(SortingBackupTest, AFileWithTheWrittenPiecesScatteredIsPutBackToo) {
    std::string scattered = kOriginal;
    for (std::size_t at = 4; at < 4 + kRecords.size() * kSymbolRecordSize; at += 2) scattered[at] = kSortedFile[at];
    tree_.MakeFile("S\\symbols.sel", scattered);
    tree_.MakeFile("S\\symbols.sel.sorting-backup", FinishedBackup());
    EXPECT_FALSE(Sort().text);
    EXPECT_EQ(File(), kSortedFile);
}

struct NotApplied {
    const char* what;
    std::string file;    // the file as the other program, or the interrupted run, left it
    std::string backup;
    bool incomplete;     // otherwise outdated: the file changed since
};

class NotAppliedBackupTest : public SortingBackupTest, public testing::WithParamInterface<NotApplied> {};

TEST_P(NotAppliedBackupTest, IsKeptUnderItsNameWithABoxAndTheFileStaysAsItIs) {
    tree_.MakeFile("S\\symbols.sel", GetParam().file);
    tree_.MakeFile("S\\symbols.sel.sorting-backup", GetParam().backup);
    const std::string kept = GetParam().incomplete ? ".partial-backup" : ".old-backup";
    EXPECT_EQ(Sort().text, Testing::KeptBackupText(GetParam().incomplete, Path(), Path() + kept));
    EXPECT_EQ(File(), GetParam().file);
    EXPECT_FALSE(Exists(".sorting-backup"));
    EXPECT_EQ(tree_.ReadFile("S\\symbols.sel" + kept), GetParam().backup);
    // Once kept aside, the backup is in nobody's way: the next run sorts the file as it is.
    EXPECT_FALSE(Sort().text);
    EXPECT_EQ(File(), Testing::SortedFileBytes(GetParam().file));
}

const std::string kRenamed = [] {
    std::string file = WrittenUpTo(200);
    file[4 + 3 * kSymbolRecordSize] = 'Z';  // a name the terminal wrote in the part not yet written
    return file;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, NotAppliedBackupTest,
    testing::Values(
        NotApplied{"RecordsWithoutTrailer", kOriginal, Testing::RecordBytes(kRecords), true},
        NotApplied{"TrailerCutShort", kOriginal, FinishedBackup().substr(0, FinishedBackup().size() - 5), true},
        NotApplied{"Empty", kOriginal, "", true},
        // A backup whose order another build of the program made: it cannot tell which is which.
        NotApplied{"SortedDigestOfAnotherOrder", kOriginal, FinishedBackup(kRecords, kRecords), true},
        NotApplied{"ARecordRenamedSince", kRenamed, FinishedBackup(), false},
        NotApplied{"RecordsAddedSince", kSortedFile + Testing::RecordBytes(MakeRecords({"NEW"})), FinishedBackup(),
                   false},
        NotApplied{"CutToNothingSince", "", FinishedBackup(), false}),
    [](const testing::TestParamInfo<NotApplied>& tested) { return std::string(tested.param.what); });

TEST_F(SortingBackupTest, AnOutdatedBackupKeptEarlierGivesWayToTheNewOne) {
    tree_.MakeFile("S\\symbols.sel.old-backup", "an earlier one");
    tree_.MakeFile("S\\symbols.sel", kRenamed);
    tree_.MakeFile("S\\symbols.sel.sorting-backup", FinishedBackup());
    EXPECT_EQ(Sort().text, Testing::KeptBackupText(false, Path(), Path() + ".old-backup"));
    EXPECT_EQ(tree_.ReadFile("S\\symbols.sel.old-backup"), FinishedBackup());
}

TEST_F(SortingBackupTest, ABackupThatCannotBeRenamedStaysWithTheFailedCallsText) {
    tree_.MakeFile("S\\symbols.sel", kOriginal);
    tree_.MakeFile("S\\symbols.sel.sorting-backup", "torn");
    Fault::Arm({.call = Fault::Call::MoveFileExA, .nth = 1, .error = ERROR_ACCESS_DENIED});
    EXPECT_EQ(Sort().text, Testing::KeepBackupText(Path() + ".sorting-backup", ERROR_ACCESS_DENIED));
    EXPECT_EQ(File(), kOriginal);
    EXPECT_EQ(tree_.ReadFile("S\\symbols.sel.sorting-backup"), "torn");
}

// What a run leaves when it stops after the file's write, before the backup goes: the backup that
// the run itself wrote, which the next run reads and then removes.
TEST_F(SortingBackupTest, TheBackupARunWritesIsReadBackByTheNext) {
    tree_.MakeFile("S\\symbols.sel", kOriginal);
    Fault::Arm({.call = Fault::Call::DeleteFileA, .nth = 1, .error = ERROR_ACCESS_DENIED});
    EXPECT_EQ(Sort().text, Testing::RemoveBackupText(Path() + ".sorting-backup", ERROR_ACCESS_DENIED));
    Fault::Disarm();
    EXPECT_EQ(tree_.ReadFile("S\\symbols.sel.sorting-backup"), FinishedBackup());
    // The write had finished: the next run only removes the backup.
    tree_.MakeFile("S\\symbols.sel", WrittenUpTo(300));
    EXPECT_FALSE(Sort().text);
    EXPECT_EQ(File(), kSortedFile);
    EXPECT_FALSE(Exists(".sorting-backup"));
}

// The backup's name is 15 bytes longer than the file's: within that of the longest path, the
// backup is made under a name of the file's length in the same folder, symbols.sbk, and a run
// stopped in the middle of the write leaves the next run what puts the file back (a path of 245 to
// 259 bytes once had no backup, and lost records for good).
TEST_F(SortingBackupTest, AFileWhosePathLeavesNoRoomForTheBackupsNameHasAShortNamedOne) {
    const std::size_t folderLength = 255 - tree_.Path().size() - std::string("\\\\symbols.sel").size();
    const std::string folder(folderLength, 'f');
    tree_.MakeFolder(folder);
    tree_.MakeFile(folder + "\\symbols.sel", kOriginal);
    ASSERT_EQ(tree_.Path(folder + "\\symbols.sel").size(), 255u);
    Fault::Arm({.call = Fault::Call::DeleteFileA, .nth = 1, .error = ERROR_ACCESS_DENIED});
    EXPECT_EQ(Sort(folder).text, Testing::RemoveBackupText(tree_.Path(folder + "\\symbols.sbk"), ERROR_ACCESS_DENIED));
    Fault::Disarm();
    EXPECT_EQ(tree_.ReadFile(folder + "\\symbols.sbk"), FinishedBackup());
    tree_.MakeFile(folder + "\\symbols.sel", WrittenUpTo(300));
    const Testing::Thrown thrown = Sort(folder);
    EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
    EXPECT_EQ(tree_.ReadFile(folder + "\\symbols.sel"), kSortedFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(tree_.Native(folder)), fs::directory_iterator()), 1);
}

// A symbols.sel that is a link to another terminal's has its backup beside that file, found through
// its final path: a run on either name finds it (the backup lay beside the link once, and a run on
// the file itself sorted a half-written list). Wine makes no link for a Windows program.
TEST_F(SortingBackupTest, ALinkedListsBackupLiesBesideTheFileItself) {
    Testing::MakeSymbolFile(tree_, "A", kOriginal);
    tree_.MakeFolder("B");
    std::error_code error;
    fs::create_symlink(tree_.Native("A\\symbols.sel"), tree_.Native("B\\symbols.sel"), error);
    if (error) GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    Fault::Arm({.call = Fault::Call::DeleteFileA, .nth = 1, .error = ERROR_ACCESS_DENIED});
    EXPECT_EQ(Sort("B").text, Testing::RemoveBackupText(tree_.Path("A\\symbols.sel.sorting-backup"), ERROR_ACCESS_DENIED));
    Fault::Disarm();
    EXPECT_FALSE(fs::exists(tree_.Native("B\\symbols.sel.sorting-backup")));
    tree_.MakeFile("A\\symbols.sel", WrittenUpTo(300));
    EXPECT_FALSE(Sort("A").text);
    EXPECT_EQ(tree_.ReadFile("A\\symbols.sel"), kSortedFile);
    EXPECT_FALSE(fs::exists(tree_.Native("A\\symbols.sel.sorting-backup")));
}

// ---- The file size limit ------------------------------------------------------------------------

std::uint64_t fileSizeLimit = 0;

std::uint64_t PretendedLimit() { return fileSizeLimit; }

TEST_F(SortingBackupTest, AFileWhoseSortingWouldWriteBeyondTheFileSizeLimitIsNotTouched) {
    Sys::Table().FileSizeLimit = PretendedLimit;
    const std::uint64_t backupSize = kRecords.size() * kSymbolRecordSize + 48;
    const struct {
        std::string file;
        std::uint64_t limit;
        std::uint64_t reached;  // 0 when the limit is no obstacle
    } cases[] = {
        {kOriginal, 0, backupSize},
        {kOriginal, backupSize - 1, backupSize},
        {kOriginal, backupSize, 0},
        // A remainder longer than the backup's trailer: the file's own end is the furthest.
        {kOriginal + std::string(60, 'r'), kOriginal.size() + 59, kOriginal.size() + 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        tree_.MakeFile("S\\symbols.sel", c.file);
        fileSizeLimit = c.limit;
        Fault::Arm({.call = Fault::Call::Any, .nth = 1000000});
        const Testing::Thrown thrown = Sort();
        if (c.reached == 0) {
            EXPECT_FALSE(thrown.text);
            EXPECT_EQ(File(), Testing::SortedFileBytes(c.file));
            continue;
        }
        EXPECT_EQ(thrown.text, Testing::FileSizeLimitText(Path(), c.limit, c.reached));
        EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 0u);
        EXPECT_EQ(Fault::Calls(Fault::Call::CreateFileA), 1u) << "a backup was opened";
        EXPECT_EQ(File(), c.file);
    }
}

// A file cut in the middle of its write is put back only where the limit lets the whole write
// through: under it the box is the sort's, nothing is written, and the backup stays for a run
// where the limit is higher.
TEST_F(SortingBackupTest, ABackupIsAppliedOnlyWithinTheFileSizeLimit) {
    Sys::Table().FileSizeLimit = PretendedLimit;
    fileSizeLimit = 100;
    tree_.MakeFile("S\\symbols.sel", WrittenUpTo(200));
    tree_.MakeFile("S\\symbols.sel.sorting-backup", FinishedBackup());
    const std::uint64_t backupSize = kRecords.size() * kSymbolRecordSize + 48;
    EXPECT_EQ(Sort().text, Testing::FileSizeLimitText(Path(), 100, std::max<std::uint64_t>(kOriginal.size(), backupSize)));
    EXPECT_EQ(File(), WrittenUpTo(200));
    EXPECT_EQ(tree_.ReadFile("S\\symbols.sel.sorting-backup"), FinishedBackup());
    fileSizeLimit = UINT64_MAX;
    EXPECT_FALSE(Sort().text);
    EXPECT_EQ(File(), kSortedFile);
    EXPECT_FALSE(Exists(".sorting-backup"));
}

// ---- What stands at the backup's names ----------------------------------------------------------

// Anything but a regular file of one name at a name the run keeps its own files under is never
// read, renamed or removed through (under Wine a delete or a rename through a link reaches its
// target, another terminal's list or a backup elsewhere): the run stops with a box that names it
// and says what it is, the file and the thing untouched. Wine makes no symbolic link or FIFO for a
// Windows program: those cases are the Linux build's.
TEST_F(SortingBackupTest, ANameOfTheBackupsThatHoldsNoBackupIsNeverActedThrough) {
    const auto linkTo = [](const fs::path& target, const fs::path& link) {
        std::error_code error;
        fs::create_symlink(target, link, error);
        return !error;
    };
    const struct {
        const char* what;
        const char* suffix;  // the name it stands at
        bool unfinishedFound;  // an unfinished backup beside the file, to be kept under that name
        std::function<bool(const Testing::TempTree&, const fs::path& at)> make;
        const char* said;
    } cases[] = {
        {"a folder", ".sorting-backup", false,
         [](const auto&, const fs::path& at) { return fs::create_directory(at); }, "каталог"},
        {"another name of a file", ".sorting-backup", false,
         [](const auto& tree, const fs::path& at) {
             tree.MakeFile("elsewhere", FinishedBackup());
             std::error_code error;
             fs::create_hard_link(tree.Native("elsewhere"), at, error);
             return !error;
         },
         "файл с другими именами (жёсткими ссылками)"},
        {"a link to another terminal's list", ".sorting-backup", false,
         [linkTo](const auto& tree, const fs::path& at) {
             tree.MakeFile("elsewhere", kOriginal);
             return linkTo(tree.Native("elsewhere"), at);
         },
         "ссылка"},
        {"a link to a backup elsewhere", ".sorting-backup", false,
         [linkTo](const auto& tree, const fs::path& at) {
             tree.MakeFile("elsewhere", FinishedBackup());
             return linkTo(tree.Native("elsewhere"), at);
         },
         "ссылка"},
        {"a link where an unfinished backup is kept", ".partial-backup", true,
         [linkTo](const auto& tree, const fs::path& at) {
             tree.MakeFile("elsewhere", kOriginal);
             return linkTo(tree.Native("elsewhere"), at);
         },
         "ссылка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Testing::TempTree tree;
        Testing::MakeSymbolFile(tree, "S", kOriginal);
        const std::string unfinished = Testing::RecordBytes(kRecords);
        if (c.unfinishedFound) tree.MakeFile("S\\symbols.sel.sorting-backup", unfinished);
        const fs::path at = tree.Native(std::string("S\\symbols.sel") + c.suffix);
        if (!c.make(tree, at)) continue;
        const std::string elsewhere = fs::exists(tree.Native("elsewhere")) ? tree.ReadFile("elsewhere") : "";
        Utils::FileHdd file;
        const Testing::Thrown thrown = Testing::CatchThrown(
            [&] { SortSymbolFile(tree.Path("S"), Testing::TraceFor(false), file, working_, ordered_); });
        file.Close(file.Handle);
        const std::string path = tree.Path("S\\symbols.sel") + c.suffix;
        EXPECT_EQ(thrown.text, Testing::NoBackupAtItsNameText(path, c.said));
        EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), kOriginal);
        EXPECT_EQ(elsewhere.empty() ? "" : tree.ReadFile("elsewhere"), elsewhere);
        EXPECT_EQ(c.unfinishedFound ? tree.ReadFile("S\\symbols.sel.sorting-backup") : unfinished, unfinished);
    }
}

// ---- Another run at the same time ---------------------------------------------------------------

// What another run that does not see this one's share modes (the exe under Wine beside the Linux
// program) does between this run's write and the removal of its backup.
bool (*otherRun)(const Testing::TempTree&) = nullptr;
const Testing::TempTree* otherRunsTree = nullptr;
bool otherRunActed = false;

BOOL WINAPI OtherRunFirst(LPCSTR path) {
    if (otherRun) otherRunActed = std::exchange(otherRun, nullptr)(*otherRunsTree);
    return Sys::RealCalls().DeleteFileA(path);
}

bool RemoveTheBackup(const Testing::TempTree& tree) {
    return std::filesystem::remove(tree.Native("S\\symbols.sel.sorting-backup"));
}

// Windows keeps a writer that shares nothing out while the run holds the file.
bool PutTheRecordsAsReadBack(const Testing::TempTree& tree) {
    RemoveTheBackup(tree);
    const std::string path = tree.Path("S\\symbols.sel");
    const HANDLE file = Sys::RealCalls().CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    Sys::RealCalls().WriteFile(file, kOriginal.data(), static_cast<DWORD>(kOriginal.size()), &written, nullptr);
    Sys::RealCalls().CloseHandle(file);
    return written == kOriginal.size();
}

// It put the file back from the backup, sorted it and removed the backup: this run finds its backup
// gone and the file sorted, and that is no failure; had the other run left other records, the box
// says the file was changed.
TEST_F(SortingBackupTest, ABackupThatAnotherRunRemovedIsNoFailureWhileTheFileIsSorted) {
    const struct {
        const char* what;
        bool (*otherRun)(const Testing::TempTree&);
        bool sorted;
    } cases[] = {
        {"the other run sorted it", RemoveTheBackup, true},
        {"the other run left other records", PutTheRecordsAsReadBack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree_.MakeFile("S\\symbols.sel", kOriginal);
        otherRun = c.otherRun;
        otherRunsTree = &tree_;
        Sys::Table().DeleteFileA = OtherRunFirst;
        const Testing::Thrown thrown = Sort();
        if (!otherRunActed) continue;
        if (c.sorted) {
            EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
            EXPECT_EQ(File(), kSortedFile);
        } else {
            EXPECT_EQ(thrown.text, Testing::ChangedText(Path()));
        }
        EXPECT_FALSE(Exists(".sorting-backup"));
    }
}

}  // namespace
