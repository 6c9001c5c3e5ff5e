// The preview, --check: every list read, none written, and a report of which lists a run would
// sort; the Linux program's status tells a script whether any would change.
#include <gtest/gtest.h>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"

namespace EndToEnd {
namespace {

class PreviewTest : public TerminalTest {
protected:
    // The report where the build shows it: the Linux program's standard output, the exe's box.
    static std::string Report(const UserRun& run) {
        if (!TheConfig().windows) {
            EXPECT_TRUE(run.boxes.empty());
            return run.output;
        }
        EXPECT_EQ(run.output, "");
        if (run.boxes.size() != 1) return std::to_string(run.boxes.size()) + " boxes";
        EXPECT_EQ(run.boxes[0].caption, "Quovalinder");
        EXPECT_EQ(run.boxes[0].icon, "information");
        return run.boxes[0].text + "\n";
    }

    // A line of the report: the server folder as the program shows it, and its record count.
    static std::string ListLine(const std::filesystem::path& server, int records) {
        std::string line = "\"";
        line.append(Shown(server)).append("\" (записей: ").append(std::to_string(records)).append(")\n");
        return line;
    }
};

TEST_F(PreviewTest, NamesTheListsARunWouldSortAndWritesNothing) {
    MakeSymbolFile(Server("Alpha"), ThreeRecords());
    MakeSymbolFile(Server("Beta"), SymbolFile({"AUDCAD", "EURUSD"}));
    MakeSymbolFile(Server("Gamma"), SymbolFile({"#AAPL", "XAUUSD", "EURUSD", "Газпром"}));
    std::filesystem::create_directories(Server("Empty"));
    const FileSet before = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Terminal(), {"--check"});

    std::string report = "Проверка файлов \"symbols.sel\": ни один файл не изменён.\n\n"
                         "Будут отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 2):\n";
    report += ListLine(Server("Alpha"), 3);
    report += ListLine(Server("Gamma"), 4);
    report += "\nУже отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 1):\n";
    report += ListLine(Server("Beta"), 2);
    EXPECT_EQ(Report(run), report);
    EXPECT_EQ(run.status, TheConfig().windows ? 0 : 1);
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), before), "");
    EXPECT_TRUE(std::filesystem::is_empty(Server("Empty")));
    for (const char* server : {"Alpha", "Beta", "Gamma"})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Server(server)), {}), 1) << server;
}

// Once the lists are sorted, the preview says so, and the Linux program's status is 0.
TEST_F(PreviewTest, AfterTheRunEveryListIsInOrder) {
    MakeSymbolFile(Server("Alpha"), ThreeRecords());
    ASSERT_EQ(RunAsUser(Terminal(), {}).boxes, std::vector<Box>{NoticeBox()});
    const FileSet sorted = SymbolFilesBelow(History());

    const UserRun run = RunAsUser(Scratch(), {"--check", "run", FolderWord(Terminal())});

    std::string report = "Проверка файлов \"symbols.sel\": ни один файл не изменён.\n\n"
                         "Уже отсортированы файлы \"symbols.sel\" в этих каталогах серверов (всего: 1):\n";
    report += ListLine(Server("Alpha"), 3);
    EXPECT_EQ(Report(run), report);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), sorted), "");
}

}  // namespace
}  // namespace EndToEnd
