// Folders and files that only look like what the program sorts, or that it cannot sort safely:
// a folder downloads. beside downloads, a symbols.sel of 4 GiB or more, and one that another
// program holds a lock on.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

using OddFileTest = TerminalTest;

// A path drops the dots and spaces that end a name: downloads. is downloads, which is no server.
TEST_F(OddFileTest, DownloadsWithATrailingDotOrSpaceIsNoServerFolder) {
    MakeSymbolFile(Server("Alpha"), ThreeRecords());
    for (const char* downloads : {"downloads", "downloads.", "downloads "}) {
        fs::create_directories(Server(downloads));
        MakeSymbolFile(Server(downloads), ThreeRecords());
    }
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Terminal(), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    FileSet expected = before;
    expected["Alpha/symbols.sel"] = SortedSymbolFile(ThreeRecords());
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
}

// Its size in 32 bits, 388, would count three records: the records of another file.
TEST_F(OddFileTest, AFileOf4GiBOrMoreIsRefused) {
    const fs::path file = Server("Broker") / "symbols.sel";
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    std::error_code error;
    fs::resize_file(file, (std::uintmax_t{1} << 32) + 388, error);  // sparse
    if (error) GTEST_SKIP() << "no file of 4 GiB can be made here: " << error.message();

    const UserRun run = RunAsUser(Server("Broker"), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(TooLargeRefusal(Shown(Server("Broker")) + "\\symbols.sel"))});
    std::string head(ThreeRecords().size(), '\0');
    std::ifstream(file, std::ios::binary).read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, ThreeRecords());
    EXPECT_EQ(fs::file_size(file), (std::uintmax_t{1} << 32) + 388);
}

// A lock on the whole file (lockf) held by another program. The Linux program keeps share modes
// by locks that such a lock covers, and is refused after a short while instead of waiting for the
// holder; Wine keeps the share modes of Windows programs in its own server, and a Unix lock is
// only advice to a Windows program there.
TEST_F(OddFileTest, ALockfHolderIsASharingViolationForTheLinuxProgram) {
    const fs::path file = Server("Broker") / "symbols.sel";
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const int holder = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::lockf(holder, F_LOCK, 0), 0);

    const UserRun run = RunAsUser(Server("Broker"), {});
    ::close(holder);

    EXPECT_EQ(run.status, ExpectedStatus(run));
    if (TheConfig().windows) {
        EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_EQ(ReadBytes(file), SortedSymbolFile(ThreeRecords()));
    } else {
        EXPECT_EQ(run.boxes,
                  std::vector<Box>{ErrorBox(OpenFailure(Shown(Server("Broker")) + "\\symbols.sel", kSharingViolation))});
        EXPECT_EQ(ReadBytes(file), ThreeRecords());
    }
}

}  // namespace
}  // namespace EndToEnd
