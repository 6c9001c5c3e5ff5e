// Server folders whose symbols.sel could not be reached: told apart from folders without one,
// named in one box before the closing notice, and said in trace mode at the folder, while the
// other folders are sorted as ever.
#include "app/unreached_servers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/trace_sinks.h"

namespace {

const std::string kUnreadable = "В имени каталога есть символы, которые приложение не может прочитать.";
const std::string kForbidden = "В имени каталога есть символы, недопустимые в Windows.";
const std::string kEndsInDot = "Имя каталога оканчивается точкой: Windows не открывает такие каталоги.";
const std::string kTooLong = "Путь к файлу длиннее 260 символов.";
const std::string kHistory = "Z:\\terminal\\history\\";

struct Case {
    const char* name;
    std::string folder;
    DWORD error;
    std::optional<std::string> reason;  // nothing: the folder simply holds no file
};

// GoogleTest finds this by argument type and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Case& tested, std::ostream* os) { *os << tested.name; }

class WhyNotReached : public testing::TestWithParam<Case> {};

TEST_P(WhyNotReached, IsToldFromTheNameThePathAndTheSearchError) {
    const Case& tested = GetParam();
    const std::string filePath = tested.folder + "\\symbols.sel";
    const std::optional<UnreachedServer> unreached = PassOverFolderWithoutFile(
        tested.folder, filePath, Utils::PathKind::Absent, tested.error, Testing::TraceFor(false));
    ASSERT_EQ(unreached.has_value(), tested.reason.has_value());
    if (!unreached) return;
    EXPECT_EQ(unreached->folder, tested.folder);
    EXPECT_EQ(unreached->reason, *tested.reason);
}

// The name and the path's length take precedence over a not-found error: a?b is unreadable even
// then. Lengths count the whole file path, 20 bytes of history folder, the name, and 12 for the
// backslash and symbols.sel, so 229 letters make 261 and are too long, while 228 make 260 and
// pass. The backslash in ?\? keeps the literal from holding a trigraph. Error codes with no text
// of their own appear as numbers, as 5 and 206 do.
INSTANTIATE_TEST_SUITE_P(
    Folders, WhyNotReached,
    testing::Values(Case{"NoFile", kHistory + "Alpha", ERROR_FILE_NOT_FOUND, std::nullopt},
                    Case{"FolderGone", kHistory + "Alpha", ERROR_PATH_NOT_FOUND, std::nullopt},
                    Case{"CharacterTheCodePageLacks", kHistory + "?\?-Demo", ERROR_INVALID_NAME, kUnreadable},
                    Case{"QuestionMarkEvenIfNotFound", kHistory + "a?b", ERROR_FILE_NOT_FOUND, kUnreadable},
                    Case{"Wildcard", kHistory + "a*b", ERROR_INVALID_NAME, kForbidden},
                    Case{"Colon", kHistory + "a:b", ERROR_PATH_NOT_FOUND, kForbidden},
                    Case{"ControlCharacter", kHistory + "c\x01x", ERROR_INVALID_NAME, kForbidden},
                    Case{"FinalDot", kHistory + "trail.", ERROR_PATH_NOT_FOUND, kEndsInDot},
                    Case{"PathOf261Bytes", kHistory + std::string(261 - kHistory.size() - 12, 'c'),
                         ERROR_PATH_NOT_FOUND, kTooLong},
                    Case{"PathOf260Bytes", kHistory + std::string(260 - kHistory.size() - 12, 'b'),
                         ERROR_FILE_NOT_FOUND, std::nullopt},
                    Case{"AccessDenied", kHistory + "Beta", ERROR_ACCESS_DENIED,
                         "Не удалось проверить каталог, код ошибки 5."},
                    Case{"NameTooLong", kHistory + "Beta", ERROR_FILENAME_EXCED_RANGE,
                         "Не удалось проверить каталог, код ошибки 206."}),
    [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

TEST(WhyNotReached, AFolderNamedSymbolsSelIsNoFileAndNoFault) {
    EXPECT_FALSE(PassOverFolderWithoutFile(kHistory + "a?b", kHistory + "a?b\\symbols.sel", Utils::PathKind::Folder,
                                           ERROR_ACCESS_DENIED, Testing::TraceFor(false)));
}

// A path relative to the current folder is measured in its full form: the current folder, the path
// and the ".." it climbs.
TEST(WhyNotReached, ARelativePathIsTooLongByItsFullForm) {
    const Testing::TempTree tree;
    tree.MakeFolder("deep");
    const Testing::CurrentFolderGuard inDeep(tree.Native("deep"));
    const std::string current = tree.Path("deep") + "\\";
    const std::string ending = "\\symbols.sel";
    for (const std::size_t fullLength : {260u, 261u}) {
        const std::string name(fullLength - current.size() - ending.size(), 'n');
        for (const std::string& relative : {name, "..\\deep\\" + name, ".\\" + name}) {
            SCOPED_TRACE(relative + ", " + std::to_string(fullLength));
            const std::optional<UnreachedServer> unreached =
                PassOverPathTooLong(relative, relative + ending, Testing::TraceFor(false));
            ASSERT_EQ(unreached.has_value(), fullLength > 260);
            if (!unreached) continue;
            EXPECT_EQ(unreached->folder, relative);
            EXPECT_EQ(unreached->reason, kTooLong);
        }
    }
}

// ---- Whole runs --------------------------------------------------------------------------------

const std::string kTerminal = "MetaTrader 4";
const std::string kServers = kTerminal + "\\history\\";
const Testing::Box kClosingNotice{"Сортировка закончена.", "Quovalinder", 0x52040};

std::string FileOf(const std::string& server) { return kServers + server + "\\symbols.sel"; }

// The search for Beta's file is refused, as a folder the user may not enter would be.
HANDLE WINAPI RefuseBeta(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
    // The backslashes on both sides limit the refusal to searches inside Beta; listing the history
    // folder still finds Beta itself, so the run gets as far as trying its file.
    if (std::string(pattern).find("\\Beta\\") != std::string::npos) {
        Sys::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Goes to the real calls and not through the table, whose entry is this function during the
    // run and would call it without end.
    return Sys::RealCalls().FindFirstFileA(pattern, entry);
}

class UnreachedServerRun : public testing::TestWithParam<bool> {
protected:
    UnreachedServerRun() {
        for (const char* server : {"Alpha", "Beta", "Delta"}) {
            tree_.MakeFolder(kServers + server);
            // USDJPY stands before EURUSD, so a sorted file differs from one left alone.
            tree_.MakeFile(FileOf(server), Testing::SymbolFileBytes(Testing::MakeRecords({"USDJPY", "EURUSD"})));
        }
        tree_.MakeFolder(kServers + "Gamma");
    }

    Testing::TempTree tree_;
};

TEST_P(UnreachedServerRun, NamesTheFolderBeforeTheClosingNoticeAndSortsTheOthers) {
    const bool trace = GetParam();
    // Read before the run, and good for Beta and Delta as well, since the three files are made
    // from the same records.
    const std::string unsorted = tree_.ReadFile(FileOf("Alpha"));
    const Testing::CurrentFolderGuard inTerminal(tree_.Native(kTerminal));
    const Testing::SystemRecorder recorder;
    Sys::Table().FindFirstFileA = RefuseBeta;
    // The arguments are passed as writable char pointers, so they live in strings that outlast the
    // run; the list ends with a null pointer that the count of 2 leaves out.
    std::string program = "quovalinder";
    std::string mode = trace ? "debug" : "plain";
    char* argv[] = {program.data(), mode.data(), nullptr};

    EXPECT_EQ(RunProgram(2, argv), 0);

    const Testing::Box unreachedBox{"Не отсортированы файлы \"symbols.sel\" в этих каталогах серверов:\n\n"
                                    "\"Beta\"\nНе удалось проверить каталог, код ошибки 5.",
                                    "Quovalinder", 0x52030};
    // The vectors compare in order and length, so the warning must come before the closing notice
    // and no further box may appear; Gamma, which merely has no file, is named in neither.
    EXPECT_EQ(recorder.Record().boxes, (std::vector<Testing::Box>{unreachedBox, kClosingNotice}));
    for (const char* server : {"Alpha", "Delta"})
        EXPECT_EQ(tree_.ReadFile(FileOf(server)), Testing::SortedFileBytes(unsorted)) << server;
    EXPECT_EQ(tree_.ReadFile(FileOf("Beta")), unsorted);
    if (!trace) return;
    const std::string beta = tree_.Path(FileOf("Beta"));
    EXPECT_NE(recorder.Output().find("Текущий файл:\n" + beta + "\n\nФайл недоступен по пути:\n\"" + beta +
                                     "\"\nНе удалось проверить каталог, код ошибки 5.\n\n\n"),
              std::string::npos)
        << recorder.Output();
    // A folder without the file is still only not found.
    const std::string gamma = tree_.Path(FileOf("Gamma"));
    EXPECT_NE(recorder.Output().find("\nФайл не найден по пути:\n\"" + gamma + "\"\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, UnreachedServerRun, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& mode) { return mode.param ? "Trace" : "Plain"; });

}  // namespace
