// The files that a run's one write must not go to: a symbols.sel that is a link to a file of
// another name (however alike the name looks) or a file mounted onto it, a file with other names
// too (a hard link), and one that another program changes, replaces or deletes while the run
// sorts what it read. Links that lead to a symbols.sel, and server folders that are links, are
// sorted as before.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "config.h"
#include "expected_texts.h"
#include "support/linux/bind_mount.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

using LinkTest = TerminalTest;

// A text file of the user's, 644 bytes, that a link may lead to.
std::string UsersNotes() {
    std::string lines;
    for (int line = 0; lines.size() < 644; ++line) lines += "line " + std::to_string(line) + " of the notes\n";
    return lines.substr(0, 644);
}

// The path of a file as a program under test is told it: Wine's form of the real path, links on
// the way resolved, in both builds.
std::string FinalPath(const fs::path& file) { return WinePath(fs::canonical(file)); }

// Server names in the same order for Wine (letter case aside) and for the Linux build (bytes).
TEST_F(LinkTest, ALinkToAFileOutsideTheTerminalStopsTheRunThere) {
    MakeSymbolFile(Server("A-Server"), ThreeRecords());
    std::filesystem::create_directories(Server("B-Server"));
    WriteBytes(Scratch() / "notes.txt", UsersNotes());
    fs::create_symlink(Scratch() / "notes.txt", Server("B-Server") / "symbols.sel");
    MakeSymbolFile(Server("C-Server"), ThreeRecords());
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Terminal(), {"debug"});

    ExpectStoppedAtTheSecondServer(
        run, before,
        LinkRefusal(Shown(Server("B-Server")) + "\\symbols.sel", FinalPath(Scratch() / "notes.txt")));
    EXPECT_EQ(ReadBytes(Scratch() / "notes.txt"), UsersNotes());
}

// A link that the program follows; the file it leads to is made first, in the scratch folder.
struct FollowedLink {
    const char* name;
    const char* file;    // the file that must come out sorted, relative to the scratch folder
    const char* target;  // what the link points to, relative to the scratch folder
    const char* link;    // relative to the server folder Broker: "" for the folder itself
    void (*make)(const fs::path& target, const fs::path& link);
};

void PrintTo(const FollowedLink& link, std::ostream* os) { *os << link.name; }

class FollowedLinkTest : public TerminalTest, public testing::WithParamInterface<FollowedLink> {};

TEST_P(FollowedLinkTest, LeadsToAFileThatIsSorted) {
    const FollowedLink& link = GetParam();
    WriteBytes(Scratch() / link.file, ThreeRecords());
    fs::create_directories(History());
    if (*link.link) fs::create_directories(Server("Broker"));
    link.make(Scratch() / link.target, *link.link ? Server("Broker") / link.link : Server("Broker"));

    const UserRun run = RunAsUser(Terminal(), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(ReadBytes(Scratch() / link.file), SortedSymbolFile(ThreeRecords()));
}

INSTANTIATE_TEST_SUITE_P(
    Links, FollowedLinkTest,
    testing::Values(
        FollowedLink{"ToAnotherTerminalsFile", "Other/history/Broker/symbols.sel", "Other/history/Broker/symbols.sel",
                     "symbols.sel", [](const fs::path& to, const fs::path& from) { fs::create_symlink(to, from); }},
        FollowedLink{"ServerFolderToAFolder", "Elsewhere/symbols.sel", "Elsewhere", "",
                     [](const fs::path& to, const fs::path& from) { fs::create_directory_symlink(to, from); }}),
    CaseName<FollowedLink>);

// A file of the user's whose name only looks like symbols.sel, or that Wine shows as symbols.sel:
// the code page form of its name is symbols.sel (full-width and accented letters made plain), or
// Wine's final path drops its trailing dot or space, or a backslash in its Unix name splits it.
struct LookAlike {
    const char* name;
    const char* target;  // on disk, UTF-8
};

void PrintTo(const LookAlike& lookAlike, std::ostream* os) { *os << lookAlike.name; }

class LookAlikeLinkTest : public TerminalTest, public testing::WithParamInterface<LookAlike> {};

TEST_P(LookAlikeLinkTest, IsALinkToAnotherFileAndStaysUntouched) {
    const fs::path target = Scratch() / fs::u8path(GetParam().target);
    WriteBytes(target, UsersNotes());
    fs::create_directories(Server("Broker"));
    fs::create_symlink(target, Server("Broker") / "symbols.sel");

    const UserRun run = RunAsUser(Server("Broker"), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    ASSERT_EQ(run.boxes.size(), 1u);
    // The target as the box names it is the system's code page form of its final path.
    const std::string refusal = LinkRefusal(Shown(Server("Broker")) + "\\symbols.sel", "");
    EXPECT_TRUE(run.boxes[0].text.starts_with(refusal.substr(0, refusal.rfind("\nФайл не")))) << run.boxes[0].text;
    EXPECT_EQ(run.boxes[0].icon, "error");
    EXPECT_EQ(ReadBytes(target), UsersNotes());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LookAlikeLinkTest,
    testing::Values(LookAlike{"FullWidth", "\xEF\xBD\x93\xEF\xBD\x99\xEF\xBD\x8D\xEF\xBD\x82\xEF\xBD\x8F\xEF\xBD\x8C"
                                           "\xEF\xBD\x93\xEF\xBC\x8E\xEF\xBD\x93\xEF\xBD\x85\xEF\xBD\x8C"},
                    LookAlike{"AccentedLetter", "s\xC3\xBDmbols.sel"}, LookAlike{"TrailingDot", "symbols.sel."},
                    LookAlike{"TrailingSpace", "symbols.sel "}, LookAlike{"BackslashInTheUnixName", "b\\symbols.sel"}),
    CaseName<LookAlike>);

// Under Wine a delete or a rename through a link reaches its target, and the exe sees a link to a
// file only by its final path: a link named symbols.sel.sorting-backup to another terminal's list
// had that list moved into the server folder, one named .partial-backup where an unfinished backup
// was to be kept would have had it renamed over the target. Either stops the run with a box that
// says what stands there; the list, the other terminal's list and the unfinished backup stay.
struct ForeignName {
    const char* name;
    const char* suffix;     // the name the link stands at, after symbols.sel
    bool unfinishedFound;  // an unfinished backup beside the list, to be kept under that name
};

class ForeignNameTest : public TerminalTest, public testing::WithParamInterface<ForeignName> {};

TEST_P(ForeignNameTest, IsNeverActedThroughAndTheBoxSaysWhatItIs) {
    const std::string list = ThreeRecords();
    const std::string unfinished = list.substr(4, 3 * 128);
    MakeSymbolFile(Server("Broker"), list);
    fs::create_directories(Scratch() / "other");
    WriteBytes(Scratch() / "other" / "symbols.sel", list);
    if (GetParam().unfinishedFound) WriteBytes(Server("Broker") / "symbols.sel.sorting-backup", unfinished);
    const fs::path at = Server("Broker") / (std::string("symbols.sel") + GetParam().suffix);
    fs::create_symlink(Scratch() / "other" / "symbols.sel", at);

    const UserRun run = RunAsUser(Server("Broker"), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(NoBackupAtItsName(
                             FinalPath(Server("Broker")) + "\\symbols.sel" + GetParam().suffix, "ссылка"))});
    EXPECT_EQ(ReadBytes(Server("Broker") / "symbols.sel"), list);
    EXPECT_EQ(ReadBytes(Scratch() / "other" / "symbols.sel"), list);
    EXPECT_TRUE(fs::is_symlink(at));
    if (GetParam().unfinishedFound) {
        EXPECT_EQ(ReadBytes(Server("Broker") / "symbols.sel.sorting-backup"), unfinished);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ForeignNameTest,
                         testing::Values(ForeignName{"SortingBackup", ".sorting-backup", false},
                                         ForeignName{"PartialBackup", ".partial-backup", true}),
                         CaseName<ForeignName>);

// A hard link makes the file's other name as much its own as symbols.sel, and that may be any
// file of the user's: a file with more than one name is not written.
TEST_F(LinkTest, AFileWithOtherNamesIsNotWritten) {
    WriteBytes(Scratch() / "copy.bin", ThreeRecords());
    fs::create_directories(Server("Broker"));
    fs::create_hard_link(Scratch() / "copy.bin", Server("Broker") / "symbols.sel");

    const UserRun run = RunAsUser(Server("Broker"), {});

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(OtherNamesRefusal(Shown(Server("Broker")) + "\\symbols.sel"))});
    EXPECT_EQ(ReadBytes(Scratch() / "copy.bin"), ThreeRecords());
}

// A text file of the user's bound onto a server's symbols.sel: the path is the file's own name,
// yet it leads to another file, as a link does. The Linux program sees the mount point and
// refuses it with the link box; Wine 8.0 shows a Windows program no Unix mount, so the exe takes
// the text for records and rewrites it.
TEST_F(LinkTest, AFileMountedOntoSymbolsSelIsALinkToIt) {
    MakeSymbolFile(Server("A-Server"), ThreeRecords());
    MakeSymbolFile(Server("B-Server"), ThreeRecords());
    MakeSymbolFile(Server("C-Server"), ThreeRecords());
    WriteBytes(Scratch() / "notes.txt", UsersNotes());
    const Testing::BindMount mount(Scratch() / "notes.txt", Server("B-Server") / "symbols.sel");
    if (!mount.Refusal().empty()) GTEST_SKIP() << mount.Refusal();
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Terminal(), {"debug"});

    if (TheConfig().windows) {
        EXPECT_EQ(run.status, ExpectedStatus(run));
        EXPECT_EQ(run.boxes, std::vector<Box>{NoticeBox()});
        EXPECT_EQ(ReadBytes(Scratch() / "notes.txt"), SortedSymbolFile(UsersNotes()));
        return;
    }
    const std::string mountPoint = Shown(Server("B-Server")) + "\\symbols.sel";
    ExpectStoppedAtTheSecondServer(run, before, LinkRefusal(mountPoint, FinalPath(Server("B-Server") / "symbols.sel")));
    EXPECT_EQ(ReadBytes(Scratch() / "notes.txt"), UsersNotes());
}

// ---- Another program writes the file while the run sorts it -------------------------------------

// So many records that the ordering table of a trace run fills the output pipe several times over.
std::string ManyRecords(const std::string& prefix = "SYM") {
    std::vector<std::string> names;
    for (int number = 120; number > 0; --number) names.push_back(prefix + std::to_string(number));
    return SymbolFile(names, "HEAD", "rest");
}

// The head of the ordering table: every record has been read by then, and the write comes after
// the table.
const char kOrderingHead[] = "СОРТИРОВКА ИНСТРУМЕНТОВ";

struct Change {
    const char* name;
    std::string after;                            // the file as the other program leaves it; none: no file
    void (*make)(const fs::path& file, const std::string& after);
};

void WriteAfter(const fs::path& file, const std::string& after) { WriteBytes(file, after); }

// Written in place, then its last-write time put back: only the change time and the records tell.
void WriteWithTimePutBack(const fs::path& file, const std::string& after) {
    const fs::file_time_type time = fs::last_write_time(file);
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << after;
    fs::last_write_time(file, time);
}

void RenameOver(const fs::path& file, const std::string& after) {
    WriteBytes(file.parent_path() / "new.sel", after);
    fs::rename(file.parent_path() / "new.sel", file);
}

void PrintTo(const Change& change, std::ostream* os) { *os << change.name; }

class ChangedFileTest : public TerminalTest, public testing::WithParamInterface<Change> {};

// The other program is a Linux one (this test), which no share mode holds back.
TEST_P(ChangedFileTest, IsLeftAsTheOtherProgramMadeIt) {
    const fs::path file = Server("Broker") / "symbols.sel";
    MakeSymbolFile(Server("Broker"), ManyRecords());
    // Older than the change, whatever the steps of the file system's clock.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24));

    const UserRun run = RunAsUserPausing(Server("Broker"), {"debug"}, kOrderingHead, [&] {
        GetParam().make(file, GetParam().after);
    });

    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(ChangeRefusal(Shown(Server("Broker")) + "\\symbols.sel"))});
    EXPECT_EQ(fs::exists(file) ? ReadBytes(file) : "(no file)", GetParam().after);
    EXPECT_TRUE(run.output.ends_with(AsWritten("+---+------------+---+---+------------+---+---+\n\n" + Trace::End())))
        << "the trace does not end with the ordering table and the END banner: "
        << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 400));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    testing::Values(Change{"TruncatedToNothing", "", [](const fs::path& file, const std::string&) { fs::resize_file(file, 0); }},
                    Change{"RewrittenWithTwoNewRecords", SymbolFile({"NEWB", "NEWA"}, "HEAD"), WriteAfter},
                    // Of the same size: only the time of the last write tells.
                    Change{"RewrittenWithOtherRecordsOfTheSameSize", ManyRecords("NEW"), WriteAfter},
                    Change{"RewrittenInPlaceWithItsTimePutBack", ManyRecords("NEW"), WriteWithTimePutBack},
                    // The path leads to another file, or to none.
                    Change{"AnotherFileRenamedOverIt", ManyRecords("NEW"), RenameOver},
                    Change{"Deleted", "(no file)", [](const fs::path& file, const std::string&) { fs::remove(file); }}),
    CaseName<Change>);

}  // namespace
}  // namespace EndToEnd
