// symbols.sel files that no terminal writes: too short, cut inside a record, without a NUL in a
// record, made of one byte value, names around the table's column width and at the record's end,
// high bytes everywhere, and files that another program changes while the run has them. Each is
// rewritten in plain mode and in trace mode and must come out as a stable sorted permutation of
// its whole records, header and remainder unchanged, with the trace the selection makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/symbol_file.h"
#include "platform/sys.h"
#include "support/failure_texts.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

using Testing::MakeRecord;
using Testing::SymbolFileBytes;

const std::string kHeader("\x90\x01\x00\x00", 4);

std::string Repeated(std::size_t count, unsigned char byte) { return std::string(count, static_cast<char>(byte)); }

// Records whose 128 bytes hold no NUL, against each other and against names that stop just short.
SymbolList WithoutNul() {
    const std::string full(128, 'Q');
    return {MakeRecord(full, 1), MakeRecord(full.substr(0, 127) + "P", 2), MakeRecord(full, 3),
            MakeRecord(full.substr(0, 127), 4), MakeRecord("P" + full.substr(1), 5), MakeRecord("Q", 6),
            MakeRecord(Repeated(128, 0xC0), 7)};
}

// Names just under, at and over the 12 columns of the table, and one whose NUL is the last byte.
SymbolList AroundTheColumnWidth() {
    SymbolList records;
    std::uint8_t tag = 0;
    for (const std::size_t length : {13u, 12u, 127u, 11u, 12u, 1u, 13u}) {
        ++tag;
        records.push_back(MakeRecord(std::string(length - 1, 'N') + static_cast<char>('A' + tag % 3), tag));
    }
    return records;
}

// Every byte from 0x80 up, in the header, the names, the carried bytes and the remainder.
std::string HighBytesEverywhere() {
    std::mt19937 random(80);
    std::uniform_int_distribution<int> high(0x80, 0xFF);
    std::string bytes(4 + 9 * 128 + 77, '\0');
    for (char& byte : bytes) byte = static_cast<char>(high(random));
    for (std::size_t record = 0; record < 9; ++record) bytes[4 + record * 128 + 1 + record * 7] = '\0';
    return bytes;
}

// Few byte values, so that equal names, shared beginnings and missing NULs are common.
std::string FewByteValues(std::uint32_t seed) {
    static const std::string values("\x00" "AB\x80\xFF", 5);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::string bytes = kHeader;
    for (std::size_t record = 0; record < 12; ++record) {
        std::string name(random() % 5 == 0 ? 128 : random() % 6, ' ');
        for (char& byte : name) byte = values[pick(random)];
        bytes += std::string(MakeRecord(name, static_cast<std::uint8_t>(record)).bytes, 128);
    }
    return bytes + Repeated(random() % 128, 0xFF);
}

struct HostileFile {
    std::string title;
    std::string bytes;
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.title; }

std::vector<HostileFile> HostileFiles() {
    std::vector<HostileFile> files;
    for (std::size_t size = 0; size <= 4; ++size) files.push_back({std::to_string(size) + " bytes", kHeader.substr(0, size)});
    const SymbolList pair = Testing::MakeRecords({"USDJPY", "EURUSD"});
    files.push_back({"131 bytes", kHeader + Repeated(127, 'r')});
    files.push_back({"132 bytes", SymbolFileBytes({pair[0]})});
    files.push_back({"133 bytes", SymbolFileBytes({pair[0]}, "r")});
    files.push_back({"records without a NUL", SymbolFileBytes(WithoutNul(), "tail")});
    files.push_back({"all bytes 0x00", Repeated(4 + 5 * 128 + 9, 0x00)});
    files.push_back({"all bytes 0xFF", Repeated(4 + 5 * 128 + 9, 0xFF)});
    files.push_back({"names of 11, 12, 13 and 127 bytes", SymbolFileBytes(AroundTheColumnWidth())});
    files.push_back({"bytes 0x80 to 0xFF everywhere", HighBytesEverywhere()});
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) files.push_back({"few byte values, seed " + std::to_string(seed), FewByteValues(seed)});
    return files;
}

class HostileFileTest : public testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileTest, BecomesAStableSortOfItsWholeRecordsInBothModes) {
    const Testing::TempTree tree;
    EXPECT_EQ(Testing::CheckRewrite(tree, "S", GetParam().bytes), "");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(HostileFiles()),
                         [](const testing::TestParamInfo<HostileFile>& file) { return "File" + std::to_string(file.index); });

TEST(HostileFile, ARemainderOfEveryLengthStaysInBothModes) {
    const Testing::TempTree tree;
    const SymbolList records = {MakeRecord("GBPUSD", 1), MakeRecord(std::string(128, 'Q'), 2), MakeRecord("EURUSD", 3)};
    for (std::size_t length = 1; length < 128; ++length) {
        SCOPED_TRACE(length);
        ASSERT_EQ(Testing::CheckRewrite(tree, "S", SymbolFileBytes(records, Repeated(length, static_cast<unsigned char>(0x80 + length)))), "");
    }
}

// ---- Files another program changes while the run has them ---------------------------------------

// Runs `change` once, from inside the call of the system named by the test, as if another program
// acted on the file at that moment.
std::function<void()> change;

void ChangeOnce() {
    if (change) std::exchange(change, nullptr)();
}

DWORD WINAPI SizeThenChange(HANDLE file, LPDWORD high) {
    const DWORD size = Sys::RealCalls().GetFileSize(file, high);
    ChangeOnce();
    return size;
}

DWORD openError = 0;

HANDLE WINAPI ChangeThenOpen(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                             DWORD flags, HANDLE templateFile) {
    ChangeOnce();
    const HANDLE file = Sys::RealCalls().CreateFileA(path, access, share, security, disposition, flags, templateFile);
    openError = file == INVALID_HANDLE_VALUE ? Sys::RealCalls().GetLastError() : 0;
    return file;
}

// In both modes: plain mode reads all records with one call, trace mode one record at a time.
class ChangingFileTest : public testing::TestWithParam<bool> {
protected:
    ChangingFileTest() { Testing::MakeSymbolFile(tree_, "S", original_); }
    ~ChangingFileTest() override { change = nullptr; }

    Testing::Thrown Sort() {
        return Testing::CatchThrown([&] {
            Utils::FileHdd file;
            SymbolList working;
            SymbolList ordered;
            SortSymbolFile(tree_.Path("S"), Testing::TraceFor(GetParam()), file, working, ordered);
        });
    }

    std::string Content() const { return tree_.ReadFile(kFile); }
    std::string Path() const { return tree_.Path(kFile); }

    // Another program writing while the run holds the file, which only gets in when it ignores the
    // run's sharing: a Windows system refuses it, while a Linux program never asks.
    void Overwrite(const std::string& bytes, std::ios::openmode mode) {
        std::ofstream file(tree_.Native(kFile), std::ios::binary | mode);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        changed_ = static_cast<bool>(file);
    }

    // The writer was kept out, so the run had the file to itself.
    void SkipAsKeptOut() {
        EXPECT_EQ(Content(), Testing::SortedFileBytes(original_));
        GTEST_SKIP() << "The system keeps other writers out while the run holds the file; only a program "
                        "that ignores share modes, as a Linux program does, changes it then";
    }

    static constexpr char kFile[] = "S\\symbols.sel";
    Testing::TempTree tree_;
    const Testing::SystemRecorder recorder_;  // also puts the table back as it was
    const std::string original_ = SymbolFileBytes(Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD"}), "rest");
    const std::uint32_t openBefore_ = Sys::OpenFiles();
    bool changed_ = false;
};

TEST_P(ChangingFileTest, GrowingAfterItsSizeWasReadSortsTheRecordsOfThatSizeAndLeavesTheRest) {
    const std::string added = SymbolFileBytes(Testing::MakeRecords({"AAA"})).substr(4);
    change = [&] { Overwrite(added, std::ios::app); };
    Sys::Table().GetFileSize = SizeThenChange;

    const Testing::Thrown thrown = Sort();

    if (!changed_) return SkipAsKeptOut();
    EXPECT_FALSE(thrown.text || thrown.charPointer);
    EXPECT_EQ(Content(), Testing::SortedFileBytes(original_) + added);
    EXPECT_EQ(Sys::OpenFiles(), openBefore_);
}

TEST_P(ChangingFileTest, ShrinkingAfterItsSizeWasReadFailsAtTheFirstShortReadAndWritesNothing) {
    const std::string shrunk = original_.substr(0, 4 + 2 * 128 + 10);
    change = [&] { Overwrite(shrunk, std::ios::trunc); };
    Sys::Table().GetFileSize = SizeThenChange;

    const Testing::Thrown thrown = Sort();

    if (!changed_) return SkipAsKeptOut();
    EXPECT_EQ(thrown.text, Testing::ReadText(Path(), 0));
    EXPECT_EQ(Content(), shrunk);
    EXPECT_EQ(Sys::OpenFiles(), openBefore_);
}

TEST_P(ChangingFileTest, ShrinkingBelowTheHeaderBetweenDiscoveryAndOpeningLeavesItAlone) {
    change = [&] { tree_.MakeFile(kFile, "\x90\x01"); };
    Sys::Table().CreateFileA = ChangeThenOpen;

    const Testing::Thrown thrown = Sort();

    EXPECT_FALSE(thrown.text || thrown.charPointer);
    EXPECT_EQ(Content(), "\x90\x01");
    EXPECT_EQ(Sys::OpenFiles(), openBefore_);
}

TEST_P(ChangingFileTest, RemovedBetweenDiscoveryAndOpeningIsReportedWithTheSystemsError) {
    change = [&] { std::filesystem::remove(tree_.Native(kFile)); };
    Sys::Table().CreateFileA = ChangeThenOpen;

    const Testing::Thrown thrown = Sort();

    ASSERT_NE(openError, 0u);
    EXPECT_EQ(thrown.text, Testing::PrimeCreateText(Path(), "OPEN_EXISTING", openError));
    EXPECT_FALSE(std::filesystem::exists(tree_.Native(kFile)));
    EXPECT_EQ(Sys::OpenFiles(), openBefore_);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChangingFileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) { return mode.param ? "Trace" : "Plain"; });

}  // namespace
