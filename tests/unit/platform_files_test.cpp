// Files by handle, as the program uses them. These run in both builds, so the Windows build
// checks them against Wine's real semantics and the Linux layer must agree with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/sys.h"
#include "support/share_cases.h"
#include "support/temp_tree.h"

namespace {

// The default for OpenedFile, so that a test can hold several handles to one file unless it asks
// for a stricter mode.
constexpr DWORD shareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD readWrite = GENERIC_READ | GENERIC_WRITE;
// A value no call of this test leaves behind, to see that a call sets the last error itself.
constexpr DWORD staleError = 12345;

// One CreateFileA result, closed when it goes out of scope.
struct OpenedFile {
    // INVALID_HANDLE_VALUE when the open was refused; the destructor then has nothing to close.
    HANDLE handle;
    // Kept for successful opens too, since CREATE_ALWAYS and OPEN_ALWAYS report
    // ERROR_ALREADY_EXISTS along with a valid handle.
    DWORD error;
    OpenedFile(const std::string& path, DWORD disposition, DWORD share = shareReadWrite, DWORD access = readWrite) {
        // With a stale value in place, an ERROR_SUCCESS found afterwards must have been written by
        // CreateFileA and cannot be a leftover.
        Sys::SetLastError(staleError);
        handle = Sys::CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Read at once, because a later system call may overwrite the last error.
        error = Sys::GetLastError();
    }
    // Tests put objects of this type in inner blocks to decide when the file is released, for
    // instance before its content is read back by path.
    ~OpenedFile() {
        if (IsOpen()) Sys::CloseHandle(handle);
    }
    // A copy would close the same handle a second time, by when the system may have given that
    // value to another file.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
};

// Writes at the handle's current position and moves it on. A failure is recorded without stopping
// the test, so callers compare the returned count as well.
DWORD Write(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    EXPECT_TRUE(Sys::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    return written;
}

// Gives at most count bytes from the current position. The string is cut to what the call
// reported, so at the end of the file it comes back empty rather than filled with zeros.
std::string Read(HANDLE file, DWORD count) {
    std::string bytes(count, '\0');
    DWORD read = 0;
    EXPECT_TRUE(Sys::ReadFile(file, bytes.data(), count, &read, nullptr));
    bytes.resize(read);
    return bytes;
}

// Without a high part the distance is a signed 32-bit number. The answer is the new position, or
// INVALID_SET_FILE_POINTER on failure.
DWORD Seek(HANDLE file, LONG distance, DWORD moveMethod) {
    return Sys::SetFilePointer(file, distance, nullptr, moveMethod);
}

class PlatformFileTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees files made by another.
    Testing::TempTree tree_;
};

TEST_F(PlatformFileTest, WritesSeeksReadsAndClosesAFile) {
    const std::string path = tree_.Path("file.bin");
    {
        OpenedFile file(path, CREATE_NEW);
        ASSERT_TRUE(file.IsOpen()) << file.error;
        // IsOpen would accept a null handle, so it is ruled out separately.
        EXPECT_NE(file.handle, nullptr);
        EXPECT_EQ(Write(file.handle, "0123456789"), 10u);
        // Starts with a stale value so that the zero expected below must have been written by the
        // call.
        DWORD sizeHigh = staleError;
        EXPECT_EQ(Sys::GetFileSize(file.handle, &sizeHigh), 10u);
        EXPECT_EQ(sizeHigh, 0u);
        // From here the position goes 2, then 6 after reading four bytes, 7 as three before the
        // end at 10, and 8 after one step on. Two bytes are then left for a read that asks for
        // ten.
        EXPECT_EQ(Seek(file.handle, 2, FILE_BEGIN), 2u);
        EXPECT_EQ(Read(file.handle, 4), "2345");
        EXPECT_EQ(Seek(file.handle, -3, FILE_END), 7u);
        EXPECT_EQ(Seek(file.handle, 1, FILE_CURRENT), 8u);
        // The end of the file is no failure: the read succeeds with the bytes that are left.
        EXPECT_EQ(Read(file.handle, 10), "89");
        EXPECT_EQ(Read(file.handle, 10), "");
    }
    EXPECT_EQ(tree_.ReadFile("file.bin"), "0123456789");
}

TEST_F(PlatformFileTest, AClosedHandleIsInvalidForEveryCall) {
    tree_.MakeFile("file.bin", "abc");
    HANDLE closed = INVALID_HANDLE_VALUE;
    {
        OpenedFile file(tree_.Path("file.bin"), OPEN_EXISTING);
        ASSERT_TRUE(file.IsOpen());
        // The value outlives the object that closes it. Nothing may be opened between that close
        // and the calls below, or the system could hand out the same value again and make it
        // valid.
        closed = file.handle;
    }
    char buffer[4] = {};
    DWORD moved = 0;
    BY_HANDLE_FILE_INFORMATION information{};
    // The calls signal failure in different ways: zero, INVALID_FILE_SIZE or
    // INVALID_SET_FILE_POINTER. Each function turns its call's own sign into true, so that one
    // loop can check them all.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"GetFileInformationByHandle", [&] { return !Sys::GetFileInformationByHandle(closed, &information); }},
        {"GetFinalPathNameByHandleA", [&] { return Sys::GetFinalPathNameByHandleA(closed, buffer, 4, 0) == 0; }},
        {"GetFileSize", [&] { return Sys::GetFileSize(closed, nullptr) == INVALID_FILE_SIZE; }},
        {"SetFilePointer", [&] { return Seek(closed, 0, FILE_BEGIN) == INVALID_SET_FILE_POINTER; }},
        {"ReadFile", [&] { return !Sys::ReadFile(closed, buffer, 1, &moved, nullptr); }},
        {"WriteFile", [&] { return !Sys::WriteFile(closed, buffer, 1, &moved, nullptr); }},
        {"CloseHandle", [&] { return !Sys::CloseHandle(closed); }},
    };
    for (const auto& [call, fails] : calls) {
        // Set again in each round, or the error left by the call before would pass for this one's.
        Sys::SetLastError(staleError);
        EXPECT_TRUE(fails()) << call;
        EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE) << call;
    }
}

struct DispositionCase {
    DWORD disposition;
    bool fileExists;
    // Not to be derived from the error: an existing file under CREATE_ALWAYS or OPEN_ALWAYS opens
    // and still reports ERROR_ALREADY_EXISTS.
    bool opens;
    DWORD error;           // the last error right after CreateFileA
    const char* content;   // the file's bytes afterwards; null when there is no file
};

// Windows semantics of the six dispositions on an existing file holding "old" and on a missing one.
const DispositionCase dispositionCases[] = {
    {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
    {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
    {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
    {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
    {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
    {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
    {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
    {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
};

TEST_F(PlatformFileTest, EachDispositionOpensCreatesOrTruncatesAsOnWindows) {
    for (const DispositionCase& c : dispositionCases) {
        // A tree for each case, since a file left by CREATE_NEW would turn the next missing file
        // into an existing one.
        const Testing::TempTree tree;
        SCOPED_TRACE("disposition " + std::to_string(c.disposition) + (c.fileExists ? " on an existing file" : " on a missing file"));
        if (c.fileExists) tree.MakeFile("file.bin", "old");
        {
            // The block closes the handle before the content is looked at.
            OpenedFile file(tree.Path("file.bin"), c.disposition);
            EXPECT_EQ(file.IsOpen(), c.opens);
            EXPECT_EQ(file.error, c.error);
        }
        // A null content demands that the refused open created no file; an empty string demands a
        // file of no bytes.
        if (c.content) {
            EXPECT_EQ(tree.ReadFile("file.bin"), c.content);
        } else {
            EXPECT_FALSE(std::filesystem::exists(tree.Native("file.bin")));
        }
    }
}

TEST_F(PlatformFileTest, AMissingFolderOnTheWayIsAMissingPath) {
    // The two creating dispositions are here to show that they make a file but no folder on the
    // way to it. The error also differs from ERROR_FILE_NOT_FOUND, which stands for a missing file
    // in a folder that exists.
    const DWORD dispositions[] = {OPEN_EXISTING, CREATE_NEW, CREATE_ALWAYS};
    for (const DWORD disposition : dispositions) {
        const OpenedFile file(tree_.Path("missing\\file.bin"), disposition);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.error, ERROR_PATH_NOT_FOUND) << "disposition " << disposition;
    }
}

TEST_F(PlatformFileTest, AFolderDoesNotOpenAsAFile) {
    tree_.MakeFolder("folder");
    const OpenedFile file(tree_.Path("folder"), OPEN_EXISTING);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.error, ERROR_ACCESS_DENIED);
}

// With FILE_FLAG_BACKUP_SEMANTICS, for no access, a folder opens too: a handle that tells what the
// folder is, the same by every path, and another folder's identity is another.
TEST_F(PlatformFileTest, AFolderOpensForItsIdentityWithBackupSemantics) {
    tree_.MakeFolder("folder");
    tree_.MakeFolder("other");
    // Opens the folder, reads its identity and closes it again, so the two results compared below
    // come from separate handles. Both folders stay in place meanwhile, so neither index can pass
    // to the other.
    const auto identity = [](const std::string& path) {
        const HANDLE folder = Sys::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        EXPECT_NE(folder, INVALID_HANDLE_VALUE) << path;
        BY_HANDLE_FILE_INFORMATION information{};
        EXPECT_TRUE(Sys::GetFileInformationByHandle(folder, &information));
        EXPECT_TRUE(Sys::CloseHandle(folder));
        EXPECT_NE(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
        // An index is unique only within its volume, hence the pair. The high half is widened to
        // 64 bits before the shift, because shifting a 32-bit value by 32 is undefined.
        return std::pair(information.dwVolumeSerialNumber,
                         std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow);
    };

    // The second path differs in three ways at once: a detour through another folder, the letter
    // case and a trailing backslash.
    EXPECT_EQ(identity(tree_.Path("folder")), identity(tree_.Path("other\\..\\FOLDER\\")));
    EXPECT_NE(identity(tree_.Path("folder")), identity(tree_.Path("other")));
}

TEST_F(PlatformFileTest, ShareModeZeroShutsOutEveryOtherOpener) {
    tree_.MakeFile("file.bin", "old");
    const std::string path = tree_.Path("file.bin");
    {
        // Stays open to the end of the block, so both later openers meet it.
        const OpenedFile exclusive(path, OPEN_EXISTING, 0);
        ASSERT_TRUE(exclusive.IsOpen());
        const OpenedFile second(path, OPEN_EXISTING);
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(second.error, ERROR_SHARING_VIOLATION);
        // A refused opener must not have truncated the file it could not have.
        const OpenedFile truncating(path, CREATE_ALWAYS);
        EXPECT_EQ(truncating.error, ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(tree_.ReadFile("file.bin"), "old");
    {
        const OpenedFile shared(path, OPEN_EXISTING);
        ASSERT_TRUE(shared.IsOpen());
        const OpenedFile alsoShared(path, OPEN_EXISTING);
        EXPECT_TRUE(alsoShared.IsOpen());
        // The conflict also works the other way: the handles already open can read and write,
        // which an opener with share mode zero does not tolerate.
        const OpenedFile exclusive(path, OPEN_EXISTING, 0);
        EXPECT_EQ(exclusive.error, ERROR_SHARING_VIOLATION);
    }
    // Succeeds only if every handle of the blocks above has been closed, the shared ones included.
    const OpenedFile again(path, OPEN_EXISTING, 0);
    EXPECT_TRUE(again.IsOpen()) << "the closes released the file";
}

// Whichever of the two comes first, the rules give the same answer.
TEST_F(PlatformFileTest, TwoOpensInOneProcessMeetTheShareRules) {
    tree_.MakeFile("file.bin", "old");
    const std::string path = tree_.Path("file.bin");
    for (const Testing::ShareCase& c : Testing::ShareCases()) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? ", opened the other way round" : ""));
            // Swapping exchanges access and share mode together, as a conflict depends on each
            // opener's access against the other's share mode.
            const auto [earlier, later] = swapped ? std::pair(c.second, c.first) : std::pair(c.first, c.second);
            // Must always open, since both handles of the round before were closed at its end. If
            // it failed, the second open would prove nothing.
            const OpenedFile first(path, OPEN_EXISTING, earlier.share, earlier.access);
            ASSERT_TRUE(first.IsOpen()) << first.error;
            const OpenedFile second(path, OPEN_EXISTING, later.share, later.access);
            EXPECT_EQ(second.IsOpen(), c.opens);
            EXPECT_EQ(second.error, c.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
        }
    }
    // OPEN_EXISTING changes no content, whether the open was granted or refused.
    EXPECT_EQ(tree_.ReadFile("file.bin"), "old");
}

TEST_F(PlatformFileTest, AHandleMovesDataOnlyInTheDirectionsItWasOpenedFor) {
    tree_.MakeFile("file.bin", "abc");
    char buffer[3] = {};
    DWORD moved = 0;
    // Both handles share reading and writing, so the second can open while the first is held, and
    // the refusals below come from the access of each handle alone.
    const OpenedFile reader(tree_.Path("file.bin"), OPEN_EXISTING, shareReadWrite, GENERIC_READ);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_FALSE(Sys::WriteFile(reader.handle, "x", 1, &moved, nullptr));
    EXPECT_EQ(Sys::GetLastError(), ERROR_ACCESS_DENIED);
    const OpenedFile writer(tree_.Path("file.bin"), OPEN_EXISTING, shareReadWrite, GENERIC_WRITE);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_FALSE(Sys::ReadFile(writer.handle, buffer, 1, &moved, nullptr));
    EXPECT_EQ(Sys::GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(PlatformFileTest, APositionBeforeTheStartIsRefusedAndTheOldOneKept) {
    tree_.MakeFile("file.bin", "abc");
    const OpenedFile file(tree_.Path("file.bin"), OPEN_EXISTING);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(Seek(file.handle, 1, FILE_BEGIN), 1u);
    // From position 1, two back would be -1. The read that follows starts at "b", which shows that
    // the position is still 1.
    EXPECT_EQ(Seek(file.handle, -2, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(Sys::GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(Read(file.handle, 3), "bc");
}

TEST_F(PlatformFileTest, TheFinalPathIsTheFilesPathAfterTheLongPathPrefix) {
    tree_.MakeFile("file.bin", "abc");
    const OpenedFile file(tree_.Path("file.bin"), OPEN_EXISTING);
    ASSERT_TRUE(file.IsOpen());
    const std::string expected = "\\\\?\\" + tree_.Path("file.bin");
    // Counts the prefix but not the terminating zero, as the call does when the path fits.
    const auto length = static_cast<DWORD>(expected.size());
    // Filled with a letter so that the terminating zero must come from the call; c_str() below
    // reads up to it.
    std::string path(MAX_PATH, 'x');
    EXPECT_EQ(Sys::GetFinalPathNameByHandleA(file.handle, path.data(), MAX_PATH, FILE_NAME_NORMALIZED), length);
    EXPECT_EQ(path.c_str(), expected);
    // A buffer too small by the one byte of the terminating zero gets no path, and an answer not
    // below its size: Windows counts that zero in the size it asks for, Wine does not.
    std::string tooSmall(length, 'x');
    EXPECT_GE(Sys::GetFinalPathNameByHandleA(file.handle, tooSmall.data(), length, FILE_NAME_NORMALIZED), length);
    // Not a byte may be touched, so a caller never finds a cut path in the buffer.
    EXPECT_EQ(tooSmall, std::string(length, 'x'));
    // The smallest room that is enough: a path of 40 bytes fails with 40 and is given whole with
    // 41, and the answer is 40 again.
    std::string exact(length + 1, 'x');
    EXPECT_EQ(Sys::GetFinalPathNameByHandleA(file.handle, exact.data(), length + 1, FILE_NAME_NORMALIZED), length);
    EXPECT_EQ(exact.c_str(), expected);
}

// Widening comes before the shift, which would be undefined on a 32-bit value. Joined(1, 5) gives
// 0x100000005.
std::uint64_t Joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// As one number two times can be compared directly; the low halves alone would mislead whenever
// the high halves differ.
std::uint64_t TimeOf(const FILETIME& time) { return Joined(time.dwHighDateTime, time.dwLowDateTime); }

// What the run notes of a file it opened, and what any write changes.
TEST_F(PlatformFileTest, FileInformationGivesTheSizeAndTheTimeOfTheLastWrite) {
    tree_.MakeFile("file.bin", "abc");
    const auto native = tree_.Native("file.bin");
    // Set back by a day, so that the write below is later by far more than the clock's resolution
    // and the test need not wait.
    std::filesystem::last_write_time(native, std::filesystem::last_write_time(native) - std::chrono::hours(24));
    WIN32_FIND_DATAA found{};
    const HANDLE search = Sys::FindFirstFileA(tree_.Path("file.bin").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    Sys::FindClose(search);
    const OpenedFile file(tree_.Path("file.bin"), OPEN_EXISTING);
    ASSERT_TRUE(file.IsOpen());
    BY_HANDLE_FILE_INFORMATION before{};
    ASSERT_TRUE(Sys::GetFileInformationByHandle(file.handle, &before));
    EXPECT_EQ(Joined(before.nFileSizeHigh, before.nFileSizeLow), 3u);
    // The same time as the folder search shows.
    EXPECT_EQ(TimeOf(before.ftLastWriteTime), TimeOf(found.ftLastWriteTime));
    // One byte is replaced inside the file, so its size stays 3 and only the time tells of the
    // write.
    EXPECT_EQ(Seek(file.handle, 1, FILE_BEGIN), 1u);
    EXPECT_EQ(Write(file.handle, "B"), 1u);
    BY_HANDLE_FILE_INFORMATION after{};
    ASSERT_TRUE(Sys::GetFileInformationByHandle(file.handle, &after));
    EXPECT_EQ(Joined(after.nFileSizeHigh, after.nFileSizeLow), 3u);
    EXPECT_GT(TimeOf(after.ftLastWriteTime), TimeOf(before.ftLastWriteTime));
}

TEST_F(PlatformFileTest, AHighPartMakesTheDistance64Bits) {
    tree_.MakeFile("file.bin", "abc");
    const OpenedFile file(tree_.Path("file.bin"), OPEN_EXISTING);
    ASSERT_TRUE(file.IsOpen());
    // Goes in as the upper half of the distance and comes back as the upper half of the new
    // position. The position may lie far beyond the three bytes of the file.
    LONG high = 1;
    EXPECT_EQ(Sys::SetFilePointer(file.handle, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    // With a high part given, only that half carries the sign, and the low half adds to it as an
    // unsigned number.
    LONG back = -1;
    // -0x100000000 + 2 from 0x100000005 is position 7.
    EXPECT_EQ(Sys::SetFilePointer(file.handle, 2, &back, FILE_CURRENT), 7u);
    // Position 7 fits in the low half, so the call must have replaced the -1 with zero.
    EXPECT_EQ(back, 0);
}

}  // namespace
