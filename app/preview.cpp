/*
 * Files each list it could read under one of two kinds, in order or to be sorted, beside the
 * folders of the running terminals. The text is built from these kinds only after the last folder
 * has been read, so one report covers them all. A folder that gives no order lands in neither
 * kind; those not reached are collected apart and shown before the report.
 */
#include "preview.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/sys.h"
#include "running_terminal.h"
#include "sorting_commit.h"
#include "symbol_file.h"
#include "unreached_servers.h"
#include "usage.h"
#include "utils/boxes.h"

namespace {

// A box names this many lists of each kind, then how many more there are; the console all.
constexpr std::size_t kListsInABox = 10;

struct ListsOfAKind {
    const char* heading;
    std::vector<std::string> lines;
};

// Each member starts with its heading and no lines; a kind still without lines at the end is left
// out of the text, heading and all.
struct Report {
    ListsOfAKind running{"Пока терминал запущен, его файлы не сортируются. Запущены терминалы МТ4 из этих каталогов", {}};
    ListsOfAKind toSort{"Будут отсортированы файлы \"symbols.sel\" в этих каталогах серверов", {}};
    ListsOfAKind inOrder{"Уже отсортированы файлы \"symbols.sel\" в этих каталогах серверов", {}};
};

std::string Quoted(const std::string& folder) { return "\"" + folder + "\""; }

// The order of folder\symbols.sel, read as the run would find it; nothing for a folder without the
// file, and one whose file could not be reached is added to unreached with its reason, as the run
// passes over both.
std::optional<SymbolFileOrder> ReadOrderOf(const std::string& folder, TraceSink& trace, UnreachedServers& unreached) {
    const std::string path = folder + "\\symbols.sel";
    SymbolFileSearch search = SearchSymbolFile(folder, path, trace);
    if (!search.found) {
        if (search.unreached) unreached.push_back(std::move(*search.unreached));
        return std::nullopt;
    }
    const SymbolFileOrder order = ReadSymbolFileOrder(path);
    trace.RecordCount(order.recordCount);
    return order;
}

// The heading gives the full number even when the lines are cut: 12 folders with shown at 10 give
// "всего: 12", ten lines and then "и ещё 2".
std::string KindText(const ListsOfAKind& kind, std::size_t shown) {
    std::string text = std::string("\n\n") + kind.heading + " (всего: " + std::to_string(kind.lines.size()) + "):";
    for (std::size_t index = 0; index < kind.lines.size() && index < shown; ++index) text += "\n" + kind.lines[index];
    // The test also keeps the unsigned subtraction from wrapping when there are fewer lines than
    // shown.
    if (kind.lines.size() > shown) text += "\n… и ещё " + std::to_string(kind.lines.size() - shown) + ".";
    return text;
}

std::string ReportText(const Report& report, std::size_t shown) {
    std::string text = "Проверка файлов \"symbols.sel\": ни один файл не изменён.";
    for (const ListsOfAKind* kind : {&report.running, &report.toSort, &report.inOrder})
        if (!kind->lines.empty()) text += KindText(*kind, shown);
    // Running terminals do not count here, so a report may name them and still say that no file
    // was found.
    if (report.toSort.lines.empty() && report.inOrder.lines.empty()) text += "\n\nФайлы \"symbols.sel\" не найдены.";
    return text;
}

}  // namespace

bool PreviewServerFolders(const ServerFolderList& folders, TraceSink& trace, const std::string& caption) {
    trace.Line("Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.");
    Report report;
    for (const RunningInstallation& running : CheckTerminalsOfRun(folders, trace).running)
        report.running.lines.push_back(Quoted(running.installationFolder));
    UnreachedServers unreached;
    for (const std::string& folder : folders) {
        if (const std::optional<SymbolFileOrder> order = ReadOrderOf(folder, trace, unreached)) {
            ListsOfAKind& kind = order->inOrder ? report.inOrder : report.toSort;
            kind.lines.push_back(Quoted(folder) + " (записей: " + std::to_string(order->recordCount) + ")");
        }
    }
    ShowUnreachedServers(caption, unreached);
    if (Sys::KeepsStandardOutput()) {
        // No number of lines can exceed SIZE_MAX, so nothing is cut.
        WriteTextLines(ReportText(report, SIZE_MAX));
    } else {
        Utils::ShowNoticeBox(caption, ReportText(report, kListsInABox));
    }
    return !report.toSort.lines.empty();
}
