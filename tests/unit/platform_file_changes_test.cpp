// Writing a file through to the disk and flushing it, removing a file and renaming one, as the
// sorting backup uses them.
// These run in both builds, so the Windows build checks them against Wine's real semantics and
// the Linux layer must agree with it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

// A value no call of this test leaves behind, to see that a call sets the last error itself.
constexpr DWORD kStaleError = 12345;

struct Result {
    BOOL done;
    DWORD error;
    bool operator==(const Result&) const = default;
};

template <class Call>
Result Called(Call call) {
    Sys::SetLastError(kStaleError);
    const BOOL done = call();
    return {done, done ? kStaleError : Sys::GetLastError()};
}

void PrintTo(const Result& result, std::ostream* out) {
    *out << (result.done ? "done" : "failed with ") << (result.done ? "" : std::to_string(result.error));
}

constexpr Result kDone{TRUE, kStaleError};

class FileChangesTest : public testing::Test {
protected:
    HANDLE Open(const std::string& name, DWORD access) const {
        return Sys::CreateFileA(tree_.Path(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    Testing::TempTree tree_;
};

TEST_F(FileChangesTest, OnlyAHandleThatMayWriteIsFlushed) {
    tree_.MakeFile("file.bin", "bytes");
    const HANDLE writer = Open("file.bin", GENERIC_READ | GENERIC_WRITE);
    const HANDLE reader = Open("file.bin", GENERIC_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Called([&] { return Sys::FlushFileBuffers(writer); }), kDone);
    EXPECT_EQ(Called([&] { return Sys::FlushFileBuffers(reader); }), (Result{FALSE, ERROR_ACCESS_DENIED}));
    Sys::CloseHandle(writer);
    Sys::CloseHandle(reader);
    EXPECT_EQ(Called([&] { return Sys::FlushFileBuffers(writer); }), (Result{FALSE, ERROR_INVALID_HANDLE}));
}

// A new file's name is kept by its folder, which is flushed as a handle of its own: opened with
// backup semantics, and only a handle that may write is flushed (Wine 8.0: then the folder is
// fsynced; one opened for reading only is refused with 5, as a file is).
TEST_F(FileChangesTest, AFolderOpenedWithBackupSemanticsIsFlushedWhenItMayWrite) {
    tree_.MakeFolder("folder");
    const auto openFolder = [&](DWORD access) {
        return Sys::CreateFileA(tree_.Path("folder").c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    const HANDLE writer = openFolder(GENERIC_WRITE);
    const HANDLE reader = openFolder(GENERIC_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Called([&] { return Sys::FlushFileBuffers(writer); }), kDone);
    EXPECT_EQ(Called([&] { return Sys::FlushFileBuffers(reader); }), (Result{FALSE, ERROR_ACCESS_DENIED}));
    BY_HANDLE_FILE_INFORMATION information{};
    ASSERT_TRUE(Sys::GetFileInformationByHandle(writer, &information));
    EXPECT_EQ(information.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(information.nNumberOfLinks, 1u);
    EXPECT_EQ(Sys::GetFileType(writer), FILE_TYPE_DISK);
    Sys::CloseHandle(writer);
    Sys::CloseHandle(reader);
}

TEST_F(FileChangesTest, RemovingAFileNamesWhatIsMissing) {
    tree_.MakeFile("file.bin", "bytes");
    tree_.MakeFolder("folder");
    EXPECT_EQ(Called([&] { return Sys::DeleteFileA(tree_.Path("FILE.BIN").c_str()); }), kDone);
    EXPECT_FALSE(std::filesystem::exists(tree_.Native("file.bin")));
    EXPECT_EQ(Called([&] { return Sys::DeleteFileA(tree_.Path("file.bin").c_str()); }),
              (Result{FALSE, ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(Called([&] { return Sys::DeleteFileA(tree_.Path("none\\file.bin").c_str()); }),
              (Result{FALSE, ERROR_PATH_NOT_FOUND}));
    EXPECT_EQ(Called([&] { return Sys::DeleteFileA(tree_.Path("folder").c_str()); }),
              (Result{FALSE, ERROR_ACCESS_DENIED}));
}

TEST_F(FileChangesTest, RenamingReplacesAFileOnlyWhenAskedTo) {
    tree_.MakeFile("a.bin", "first");
    tree_.MakeFile("b.bin", "second");
    const std::string a = tree_.Path("a.bin");
    const std::string b = tree_.Path("b.bin");
    EXPECT_EQ(Called([&] { return Sys::MoveFileExA(a.c_str(), b.c_str(), 0); }), (Result{FALSE, ERROR_ALREADY_EXISTS}));
    EXPECT_EQ(tree_.ReadFile("b.bin"), "second");
    EXPECT_EQ(Called([&] { return Sys::MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING); }), kDone);
    EXPECT_EQ(tree_.ReadFile("b.bin"), "first");
    EXPECT_FALSE(std::filesystem::exists(tree_.Native("a.bin")));
    EXPECT_EQ(Called([&] { return Sys::MoveFileExA(b.c_str(), tree_.Path("c.bin").c_str(), 0); }), kDone);
    EXPECT_EQ(tree_.ReadFile("c.bin"), "first");
    EXPECT_EQ(Called([&] { return Sys::MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING); }),
              (Result{FALSE, ERROR_FILE_NOT_FOUND}));
}

// A write-through handle's writes, with the block boundaries of memory and file (4096 bytes) that
// decide how the Linux layer writes them: each case writes its pieces one after the other, from
// where an earlier content of the file ends or from its start.
struct WriteThroughCase {
    const char* name;
    std::size_t before;  // bytes of the file, read once so that they are in the system's cache
    bool fromStart;      // the pieces go over those bytes rather than after them
    std::size_t memoryOffset;
    std::vector<std::size_t> pieces;
};

const std::vector<WriteThroughCase> kWriteThroughCases = {
    {"whole blocks and a tail, then a trailer", 0, false, 0, {3 * 4096 + 1000, 48}},
    {"whole blocks only", 0, false, 0, {2 * 4096}},
    {"memory off a block boundary", 0, false, 1, {2 * 4096 + 7}},
    {"after a piece off a block boundary", 4, false, 0, {2 * 4096, 4096}},
    {"over bytes in the cache", 5 * 4096, true, 0, {3 * 4096 + 10}},
    {"less than a block", 0, false, 0, {100}},
};

class WriteThroughTest : public FileChangesTest, public testing::WithParamInterface<WriteThroughCase> {};

TEST_P(WriteThroughTest, TheFileHoldsWhatWasWritten) {
    const WriteThroughCase& given = GetParam();
    const std::string earlier(given.before, 'e');
    tree_.MakeFile("file.bin", earlier);
    EXPECT_EQ(tree_.ReadFile("file.bin"), earlier);
    const HANDLE file = Sys::CreateFileA(tree_.Path("file.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    if (!given.fromStart) {
        ASSERT_EQ(Sys::SetFilePointer(file, 0, nullptr, FILE_END), given.before);
    }
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kRoom = 8 * kBlock;
    std::vector<char> memory(kRoom + kBlock);
    void* start = memory.data();
    std::size_t room = memory.size();
    char* const aligned = static_cast<char*>(std::align(kBlock, kRoom, start, room));
    ASSERT_NE(aligned, nullptr);
    std::string expected = given.fromStart ? std::string() : earlier;
    for (std::size_t index = 0; const std::size_t piece : given.pieces) {
        char* const bytes = aligned + given.memoryOffset;
        for (std::size_t at = 0; at < piece; ++at) bytes[at] = static_cast<char>('a' + (index + at) % 26);
        DWORD written = 0;
        EXPECT_TRUE(Sys::WriteFile(file, bytes, static_cast<DWORD>(piece), &written, nullptr));
        EXPECT_EQ(written, piece);
        expected.append(bytes, piece);
        ++index;
    }
    EXPECT_TRUE(Sys::FlushFileBuffers(file));
    EXPECT_TRUE(Sys::CloseHandle(file));
    if (given.fromStart && expected.size() < earlier.size()) expected += earlier.substr(expected.size());
    EXPECT_EQ(tree_.ReadFile("file.bin"), expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, WriteThroughTest, testing::ValuesIn(kWriteThroughCases),
                         [](const testing::TestParamInfo<WriteThroughCase>& tested) {
                             std::string name = tested.param.name;
                             for (char& letter : name)
                                 if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '_';
                             return name;
                         });

}  // namespace
