#include "app/symbol_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/recorder.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/trace_sinks.h"

namespace {

using Testing::MakeRecords;
using Testing::MakeSymbolFile;
using Testing::SymbolFileBytes;

// File order: 1 GBPUSD, 2 EURUSD, 3 #AAPL, 4 EURUSDm, 5 EURUSD.m, 6 a Cyrillic name, 7 EURUSD again.
const SymbolList kMixed = MakeRecords({"GBPUSD", "EURUSD", "#AAPL", "EURUSDm", "EURUSD.m", "Сбербанк", "EURUSD"});
const SymbolList kMixedSorted = {kMixed[5], kMixed[2], kMixed[1], kMixed[6], kMixed[4], kMixed[3], kMixed[0]};

const SymbolList kThree = MakeRecords({"USDJPY", "AUDCAD", "GOLD"});
const SymbolList kThreeSorted = {kThree[1], kThree[2], kThree[0]};

// A plan that never strikes: arming it only restarts the call counts.
const Fault::Plan kCountOnly = {.call = Fault::Call::CloseHandle, .nth = 1000000};

// A folder of its own for every round, so that no round rewrites a file the last one holds open.
std::string NumberedFolder(std::size_t number) { return std::string("S").append(std::to_string(number)); }

class SymbolFileTest : public testing::Test {
protected:
    ~SymbolFileTest() override { Fault::Disarm(); }

    void Sort(const std::string& name) { SortSymbolFile(tree_.Path(name), Testing::TraceFor(false), file_, working_, ordered_); }

    std::string Content(const std::string& name) const { return tree_.ReadFile(name + "\\symbols.sel"); }

    Testing::TempTree tree_;
    Testing::SystemRecorder recorder_;
    Utils::FileHdd file_;
    SymbolList working_;
    SymbolList ordered_;
};

TEST_F(SymbolFileTest, RecordsAreRewrittenInOrderAndHeaderAndRemainderStay) {
    for (std::size_t remainderSize = 0; remainderSize < kSymbolRecordSize; ++remainderSize) {
        SCOPED_TRACE(remainderSize);
        const std::string remainder(remainderSize, static_cast<char>(0xA0 + remainderSize % 16));
        const std::string folder = NumberedFolder(remainderSize);
        MakeSymbolFile(tree_, folder, SymbolFileBytes(kMixed, remainder));
        Sort(folder);
        ASSERT_EQ(Content(folder), SymbolFileBytes(kMixedSorted, remainder));
    }
    EXPECT_EQ(recorder_.Output(), "");
}

// Trace mode reads a record at a time, each with its row; plain mode reads them all at once. Both
// read the records again in one piece before the write. Beside the one open of the file, its path
// is looked up again before the write by opening it for no access. The backup beside the file is
// opened, written in two parts (the records before they are ordered, its trailer after) and
// flushed, and its folder opened and flushed, before the file's one write; the file is flushed
// before the backup goes.
TEST_F(SymbolFileTest, OneOpenOneSizeThreePositionsTheReadsOfTheModeAndOneWriteBesideTheBackup) {
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace mode" : "plain mode");
        const std::string folder = NumberedFolder(trace);
        MakeSymbolFile(tree_, folder, SymbolFileBytes(kMixed, "tail"));
        Fault::Arm(kCountOnly);
        SortSymbolFile(tree_.Path(folder), Testing::TraceFor(trace), file_, working_, ordered_);
        EXPECT_EQ(Fault::Calls(Fault::Call::CreateFileA), 4u);
        EXPECT_EQ(Fault::Calls(Fault::Call::GetFileSize), 1u);
        EXPECT_EQ(Fault::Calls(Fault::Call::SetFilePointer), 3u);
        EXPECT_EQ(Fault::Calls(Fault::Call::ReadFile), (trace ? kMixed.size() : 1u) + 1u);
        EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 3u);
        EXPECT_EQ(Fault::Calls(Fault::Call::FlushFileBuffers), 3u);
        EXPECT_EQ(Fault::Calls(Fault::Call::DeleteFileA), 1u);
        EXPECT_FALSE(std::filesystem::exists(tree_.Native(folder + "\\symbols.sel.sorting-backup")));
        EXPECT_EQ(Content(folder), SymbolFileBytes(kMixedSorted, "tail"));
    }
}

// A long list's keys are sorted on another thread while its backup is written, and the run makes
// the same calls in the same order as for a short one: the keys' memory before the backup, the
// one read, the backup's two writes, the file's write. A failed backup write while the keys are
// sorted beside it leaves the file as it was and no backup behind.
TEST_F(SymbolFileTest, ALongListIsOrderedBesideItsBackup) {
    constexpr std::uint32_t kCount = 70000;
    SymbolList records(kCount);
    for (std::uint32_t k = 0; k < kCount; ++k)
        records[k] = Testing::MakeRecord("N" + std::to_string((k * 7919u) % kCount), static_cast<std::uint8_t>(k));
    SymbolList sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SymbolRecord& a, const SymbolRecord& b) { return std::strcmp(a.bytes, b.bytes) < 0; });
    const std::string unsorted = SymbolFileBytes(records, "tail");
    MakeSymbolFile(tree_, "S", unsorted);
    // The working list, then the keys.
    Fault::Arm({.call = Fault::Call::Allocate, .nth = 2});
    EXPECT_THROW(Sort("S"), std::bad_alloc);
    EXPECT_EQ(Fault::Calls(Fault::Call::CreateFileA), 1u);
    EXPECT_TRUE(Content("S") == unsorted);
    Fault::Arm({.call = Fault::Call::WriteFile, .nth = 1, .error = ERROR_DISK_FULL});
    EXPECT_THROW(Sort("S"), std::string);
    EXPECT_TRUE(Content("S") == unsorted);
    EXPECT_FALSE(std::filesystem::exists(tree_.Native("S\\symbols.sel.sorting-backup")));
    Fault::Arm(kCountOnly);
    Sort("S");
    EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 3u);
    EXPECT_TRUE(Content("S") == SymbolFileBytes(sorted, "tail"));
    EXPECT_FALSE(std::filesystem::exists(tree_.Native("S\\symbols.sel.sorting-backup")));
}

// A list in order already is read and left: no backup, no write, no flush, and the file is closed
// at once, so that it keeps nobody out; its bytes and its modification time stay. Trace mode
// still shows its tables.
TEST_F(SymbolFileTest, AListInOrderIsNotWrittenAndKeepsItsModificationTime) {
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace mode" : "plain mode");
        for (const SymbolList& records : {kMixedSorted, SymbolList{}, SymbolList{kMixed[0]}}) {
            const std::string folder = NumberedFolder(2 * records.size() + trace);
            const std::string bytes = SymbolFileBytes(records, "tail");
            MakeSymbolFile(tree_, folder, bytes);
            const auto file = std::filesystem::path(tree_.Native(folder + "\\symbols.sel"));
            const auto written = std::filesystem::last_write_time(file) - std::chrono::hours(24 * 400);
            std::filesystem::last_write_time(file, written);
            const std::uint32_t openBefore = Sys::OpenFiles();
            Fault::Arm(kCountOnly);
            SortSymbolFile(tree_.Path(folder), Testing::TraceFor(trace), file_, working_, ordered_);
            EXPECT_EQ(Fault::Calls(Fault::Call::CreateFileA), 1u) << "a backup or a look-up was opened";
            EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 0u);
            EXPECT_EQ(Fault::Calls(Fault::Call::FlushFileBuffers), 0u);
            EXPECT_EQ(Fault::Calls(Fault::Call::DeleteFileA), 0u);
            EXPECT_EQ(Sys::OpenFiles(), openBefore) << "the file is still held";
            EXPECT_EQ(Content(folder), bytes);
            EXPECT_EQ(std::filesystem::last_write_time(file), written);
        }
    }
}

// The preview reads a list and tells whether a sort would change it; it writes nothing and holds
// the file no longer than its read.
TEST_F(SymbolFileTest, APreviewTellsWhetherAListIsInOrderAndWritesNothing) {
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t count;
        bool inOrder;
    } lists[] = {
        {"Sorted", SymbolFileBytes(kMixedSorted, "tail"), 7, true},
        {"Mixed", SymbolFileBytes(kMixed, "tail"), 7, false},
        {"Empty", SymbolFileBytes({}), 0, true},
        {"Short", "ab", 0, true},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        MakeSymbolFile(tree_, list.name, list.bytes);
        const std::uint32_t openBefore = Sys::OpenFiles();
        Fault::Arm(kCountOnly);
        const SymbolFileOrder order = ReadSymbolFileOrder(tree_.Path(list.name) + "\\symbols.sel");
        EXPECT_EQ(order.recordCount, list.count);
        EXPECT_EQ(order.inOrder, list.inOrder);
        EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 0u);
        EXPECT_EQ(Fault::Calls(Fault::Call::FlushFileBuffers), 0u);
        EXPECT_EQ(Sys::OpenFiles(), openBefore);
        EXPECT_EQ(Content(list.name), list.bytes);
        EXPECT_FALSE(std::filesystem::exists(tree_.Native(std::string(list.name) + "\\symbols.sel.sorting-backup")));
    }
}

// Shorter than its header, a file would wrap the record count to 33554431; it holds no records.
TEST_F(SymbolFileTest, AFileWithoutAWholeRecordIsLeftAsItIs) {
    for (const std::size_t size : {0u, 1u, 3u, 4u, 5u, 131u}) {
        SCOPED_TRACE(size);
        const std::string bytes = std::string("\x90\x01\x00\x00", 4).substr(0, size) +
                                  std::string(size > 4 ? size - 4 : 0, 'r');
        const std::string folder = NumberedFolder(size);
        MakeSymbolFile(tree_, folder, bytes);
        Fault::Arm(kCountOnly);
        Sort(folder);
        EXPECT_EQ(Fault::Calls(Fault::Call::ReadFile), 0u);
        EXPECT_EQ(Fault::Calls(Fault::Call::WriteFile), 0u);
        EXPECT_EQ(Content(folder), bytes);
        EXPECT_TRUE(working_.empty());
        EXPECT_TRUE(ordered_.empty());
    }
}

TEST_F(SymbolFileTest, OneFileObjectServesEveryFolderAndFoldersWithoutTheFileArePassedOver) {
    MakeSymbolFile(tree_, "A", SymbolFileBytes(kMixed, "x"));
    tree_.MakeFolder("B");
    tree_.MakeFolder("C\\symbols.sel");
    MakeSymbolFile(tree_, "D", SymbolFileBytes(kThree));
    const std::uint32_t openBefore = Sys::OpenFiles();
    for (const std::string name : {"A", "B", "C", "D"}) Sort(name);
    EXPECT_EQ(Content("A"), SymbolFileBytes(kMixedSorted, "x"));
    EXPECT_EQ(Content("D"), SymbolFileBytes(kThreeSorted));
    // Each Init closed the file before; the last one stays open until the object goes.
    EXPECT_EQ(Sys::OpenFiles(), openBefore + 1);
    EXPECT_EQ(file_.Path, tree_.Path("D\\symbols.sel"));
}

TEST_F(SymbolFileTest, WhileTheRunHoldsTheFileOthersMayReadItButNotWriteIt) {
    MakeSymbolFile(tree_, "S", SymbolFileBytes(kThree));
    Sort("S");
    const std::string path = tree_.Path("S\\symbols.sel");
    const struct {
        const char* who;
        DWORD access;
        DWORD share;
        bool opens;
    } openers[] = {
        {"a second run", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, false},
        {"a writer sharing everything", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"a reader sharing writes", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const auto& opener : openers) {
        Sys::SetLastError(0);
        const HANDLE other =
            Sys::CreateFileA(path.c_str(), opener.access, opener.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other != INVALID_HANDLE_VALUE, opener.opens) << opener.who;
        EXPECT_EQ(Sys::GetLastError(), opener.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION) << opener.who;
        if (other != INVALID_HANDLE_VALUE) Sys::CloseHandle(other);
    }
    EXPECT_EQ(Content("S"), SymbolFileBytes(kThreeSorted));
}

std::vector<DWORD> shareModesAsked;

// The opens that may read or write; the look-ups of paths open for no access and share everything.
HANDLE WINAPI RecordShareMode(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD flags, HANDLE templateFile) {
    if (access != 0) shareModesAsked.push_back(share);
    return Sys::RealCalls().CreateFileA(path, access, share, security, disposition, flags, templateFile);
}

// The write after a failed one opens the file again, and holds it as the first open did; the backup
// is shared with nobody, and its folder, opened only to be flushed, with everybody.
TEST_F(SymbolFileTest, TheOpenForTheWriteAfterAFailedWriteSharesOnlyReadsToo) {
    MakeSymbolFile(tree_, "S", SymbolFileBytes(kThree));
    shareModesAsked.clear();
    Sys::Table().CreateFileA = RecordShareMode;
    Fault::Arm({.call = Fault::Call::WriteFile, .nth = 3, .error = 112});
    EXPECT_THROW(Sort("S"), std::string);
    EXPECT_EQ(shareModesAsked,
              (std::vector<DWORD>{FILE_SHARE_READ, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  FILE_SHARE_READ}));
    EXPECT_EQ(Content("S"), SymbolFileBytes(kThreeSorted));
}

struct FailureCase {
    const char* what;
    bool trace;
    Fault::Plan plan;
    bool thrownAsText;  // otherwise an allocation failure
    bool secondRewritten = false;  // a failed write is followed by a whole second one
};

class FailureInTheSecondFolder : public SymbolFileTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureInTheSecondFolder, LeavesItAndTheThirdUntouched) {
    // The second file is the largest, so that its lists must grow.
    MakeSymbolFile(tree_, "1", SymbolFileBytes(kThree));
    MakeSymbolFile(tree_, "2", SymbolFileBytes(kMixed, "rest"));
    MakeSymbolFile(tree_, "3", SymbolFileBytes(kThree));
    const bool trace = GetParam().trace;
    bool thrownAsText = false;
    bool thrownOtherwise = false;
    try {
        SortSymbolFile(tree_.Path("1"), Testing::TraceFor(trace), file_, working_, ordered_);
        Fault::Arm(GetParam().plan);
        for (const std::string name : {"2", "3"}) SortSymbolFile(tree_.Path(name), Testing::TraceFor(trace), file_, working_, ordered_);
    } catch (const std::string&) {
        thrownAsText = true;
    } catch (const std::bad_alloc&) {
        thrownOtherwise = true;
    }
    EXPECT_TRUE(Fault::Fired());
    EXPECT_EQ(thrownAsText, GetParam().thrownAsText);
    EXPECT_EQ(thrownOtherwise, !GetParam().thrownAsText);
    EXPECT_EQ(Content("1"), SymbolFileBytes(kThreeSorted));
    EXPECT_EQ(Content("2"), GetParam().secondRewritten ? SymbolFileBytes(kMixedSorted, "rest")
                                                       : SymbolFileBytes(kMixed, "rest"));
    EXPECT_EQ(Content("3"), SymbolFileBytes(kThree));
}

// In plain mode the second allocation is the second file's keys; its one read is the first read.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailureInTheSecondFolder,
    testing::Values(
        FailureCase{"open", false, {.call = Fault::Call::CreateFileA, .nth = 1, .error = 32}, true},
        FailureCase{"size", false, {.call = Fault::Call::GetFileSize, .nth = 1, .error = 5}, true},
        FailureCase{"final path", false, {.call = Fault::Call::GetFinalPathNameByHandleA, .nth = 1, .error = 5}, true},
        FailureCase{"identity as opened", false,
                    {.call = Fault::Call::GetFileInformationByHandle, .nth = 1, .error = 5}, true},
        FailureCase{"first position", false, {.call = Fault::Call::SetFilePointer, .nth = 1, .error = 87}, true},
        FailureCase{"the read", false, {.call = Fault::Call::ReadFile, .nth = 1, .error = 23}, true},
        FailureCase{"short read", false, {.call = Fault::Call::ReadFile, .nth = 1, .effect = Fault::Effect::Short}, true},
        FailureCase{"list", false, {.call = Fault::Call::Allocate, .nth = 1}, false},
        FailureCase{"keys", false, {.call = Fault::Call::Allocate, .nth = 2}, false},
        FailureCase{"identity before the write", false,
                    {.call = Fault::Call::GetFileInformationByHandle, .nth = 2, .error = 5}, true},
        FailureCase{"second position", false, {.call = Fault::Call::SetFilePointer, .nth = 2, .error = 87}, true},
        FailureCase{"backup's records", false, {.call = Fault::Call::WriteFile, .nth = 1, .error = 112}, true},
        FailureCase{"backup's trailer", false, {.call = Fault::Call::WriteFile, .nth = 2, .error = 112}, true},
        FailureCase{"backup's flush", false, {.call = Fault::Call::FlushFileBuffers, .nth = 1, .error = 5}, true},
        FailureCase{"write", false, {.call = Fault::Call::WriteFile, .nth = 3, .error = 112}, true, true},
        FailureCase{"backup folder's flush", false, {.call = Fault::Call::FlushFileBuffers, .nth = 2, .error = 5}, true},
        FailureCase{"file's flush", false, {.call = Fault::Call::FlushFileBuffers, .nth = 3, .error = 5}, true, true},
        FailureCase{"backup's removal", false, {.call = Fault::Call::DeleteFileA, .nth = 1, .error = 5}, true, true},
        FailureCase{"traced third read", true, {.call = Fault::Call::ReadFile, .nth = 3, .error = 23}, true},
        FailureCase{"traced short read", true, {.call = Fault::Call::ReadFile, .nth = 7, .effect = Fault::Effect::Short}, true},
        FailureCase{"traced lists", true, {.call = Fault::Call::Allocate, .nth = 2}, false},
        FailureCase{"traced identity before the write", true,
                    {.call = Fault::Call::GetFileInformationByHandle, .nth = 2, .error = 5}, true},
        FailureCase{"traced write", true, {.call = Fault::Call::WriteFile, .nth = 3, .error = 112}, true, true}),
    [](const testing::TestParamInfo<FailureCase>& fault) { return "Fault" + std::to_string(fault.index); });

}  // namespace
