// A lock that another program holds on the whole file, which the share-mode guard's bytes lie
// under: the open must end, refused as a sharing violation, instead of waiting for the holder.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

struct ForeignLock {
    const char* what;
    int command;  // F_SETLK (a lock of the process) or F_OFD_SETLK (one of the open file)
    short type;
};

const ForeignLock foreignLocks[] = {
    // Locks of a process conflict with those of an open file even within one process.
    {"a write lock on the whole file, as lockf takes it", F_SETLK, F_WRLCK},
    {"a read lock on the whole file", F_SETLK, F_RDLCK},
    {"a write lock of another open file on the whole file", F_OFD_SETLK, F_WRLCK},
};

TEST(ForeignLocks, AWholeFileLockHeldElsewhereIsASharingViolationNotAWait) {
    const Testing::TempTree tree;
    tree.MakeFile("symbols.sel", std::string(132, 'x'));
    for (const ForeignLock& lock : foreignLocks) {
        SCOPED_TRACE(lock.what);
        const int holder = ::open(tree.Native("symbols.sel").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        struct flock whole {};
        whole.l_type = lock.type;
        whole.l_whence = SEEK_SET;  // from the start to the end of every offset
        ASSERT_EQ(::fcntl(holder, lock.command, &whole), 0);
        Sys::SetLastError(0);
        const HANDLE file = Sys::CreateFileA(tree.Path("symbols.sel").c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = Sys::GetLastError();
        if (file != INVALID_HANDLE_VALUE) Sys::CloseHandle(file);
        ::close(holder);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    }
}

}  // namespace
