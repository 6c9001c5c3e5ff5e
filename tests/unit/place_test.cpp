// One file or folder whatever path names it: by the identity the system gives what it opens,
// and by the text where it cannot open it.
#include "app/place.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

class PlaceTest : public testing::Test {
protected:
    PlaceTest() {
        tree_.MakeFolder("MetaTrader 4");
        tree_.MakeFolder("Alpari MT4");
        tree_.MakeFile("MetaTrader 4\\terminal.exe", "MZ");
        tree_.MakeFile("Alpari MT4\\terminal.exe", "MZ");
    }

    bool Same(const std::string& one, const std::string& other) const {
        return Place(one).IsSameAs(Place(other));
    }

    Testing::TempTree tree_;
};

TEST_F(PlaceTest, TwoPathsOfOneFolderOrFileAreOne) {
    const std::string folder = tree_.Path("MetaTrader 4");
    struct Pair {
        const char* name;
        std::string one;
        std::string other;
        bool same;
    };
    const Pair pairs[] = {
        {"a folder by a way round", folder, tree_.Path("Alpari MT4\\..\\MetaTrader 4"), true},
        {"a folder in other letter case", folder, tree_.Path("METATRADER 4"), true},
        {"a file by a way round", folder + "\\terminal.exe", tree_.Path("Alpari MT4\\..\\MetaTrader 4\\terminal.exe"), true},
        {"another folder", folder, tree_.Path("Alpari MT4"), false},
        {"another folder's file", folder + "\\terminal.exe", tree_.Path("Alpari MT4\\terminal.exe"), false},
        {"a folder and its file", folder, folder + "\\terminal.exe", false},
        // Nothing to open: the text alone, as Windows compares it.
        {"missing, the same text", tree_.Path("Gone"), tree_.Path("GONE"), true},
        {"missing, another text", tree_.Path("Gone"), tree_.Path("Alpari MT4\\..\\Gone"), false},
        {"missing and a folder", tree_.Path("Gone"), folder, false},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(Same(pair.one, pair.other), pair.same);
        EXPECT_EQ(Same(pair.other, pair.one), pair.same);
    }
}

// The same text asks the system nothing; another asks once for each place, however often it is
// compared, and every handle is closed again.
TEST_F(PlaceTest, EachPlaceIsOpenedOnceAndOnlyWhenTheTextDiffers) {
    const std::uint32_t openBefore = Sys::OpenFiles();
    const Place installation(tree_.Path("MetaTrader 4"));
    Fault::Arm({.call = Fault::Call::Any, .nth = UINT64_MAX});

    EXPECT_TRUE(installation.IsSameAs(Place(tree_.Path("metatrader 4"))));
    EXPECT_EQ(Fault::Calls(Fault::Call::Any), 0u);

    const Place roundabout(tree_.Path("Alpari MT4\\..\\MetaTrader 4"));
    const Place other(tree_.Path("Alpari MT4"));
    EXPECT_TRUE(installation.IsSameAs(roundabout));
    EXPECT_FALSE(installation.IsSameAs(other));
    EXPECT_TRUE(roundabout.IsSameAs(installation));
    Fault::Disarm();

    EXPECT_EQ(Fault::Calls(Fault::Call::CreateFileA), 3u);
    EXPECT_EQ(Fault::Calls(Fault::Call::GetFileInformationByHandle), 3u);
    EXPECT_EQ(Fault::Calls(Fault::Call::CloseHandle), 3u);
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
}

// A place the system refuses to open or to tell is known by its text only.
TEST_F(PlaceTest, APlaceTheSystemCannotTellIsKnownByItsText) {
    for (const Fault::Call call : {Fault::Call::CreateFileA, Fault::Call::GetFileInformationByHandle}) {
        for (const std::uint64_t nth : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(call) << ", the " << nth << ". place");
            const std::uint32_t openBefore = Sys::OpenFiles();
            Fault::Arm({.call = call, .nth = nth, .error = ERROR_ACCESS_DENIED});
            EXPECT_FALSE(Same(tree_.Path("MetaTrader 4"), tree_.Path("Alpari MT4\\..\\MetaTrader 4")));
            EXPECT_TRUE(Fault::Fired());
            Fault::Disarm();
            EXPECT_EQ(Sys::OpenFiles(), openBefore);
        }
    }
}

// What a network file system may say of every file: the share's serial number and no index.
BOOL WINAPI NoFileIndex(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    const BOOL told = Sys::RealCalls().GetFileInformationByHandle(file, information);
    information->nFileIndexHigh = 0;
    information->nFileIndexLow = 0;
    return told;
}

TEST_F(PlaceTest, AFileIndexOfZeroIsNoIdentity) {
    Sys::Table().GetFileInformationByHandle = NoFileIndex;
    EXPECT_FALSE(Same(tree_.Path("MetaTrader 4"), tree_.Path("Alpari MT4")));
    EXPECT_TRUE(Same(tree_.Path("MetaTrader 4"), tree_.Path("metatrader 4")));
    Sys::Table().GetFileInformationByHandle = Sys::RealCalls().GetFileInformationByHandle;
}

}  // namespace
