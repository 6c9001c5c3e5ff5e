// Flushing a file to the disk, removing a file and renaming one, as the sorting backup uses them.
// These run in both builds, so the Windows build checks them against Wine's real semantics and
// the Linux layer must agree with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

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

}  // namespace
