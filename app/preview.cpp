#include "preview.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "list_order.h"
#include "platform/sys.h"
#include "running_terminal.h"
#include "terminal_folders.h"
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

struct Report {
    ListsOfAKind running{"Пока терминал запущен, его файлы не сортируются. Запущены терминалы МТ4 из этих каталогов", {}};
    ListsOfAKind toSort{"Будут отсортированы файлы \"symbols.sel\" в этих каталогах серверов", {}};
    ListsOfAKind inOrder{"Уже отсортированы файлы \"symbols.sel\" в этих каталогах серверов", {}};
};

std::string Quoted(const std::string& folder) { return "\"" + folder + "\""; }

void AddOnce(std::vector<std::string>& lines, const std::string& line) {
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
}

// The installation of the server folder's terminal when it runs; each terminal is looked for once.
std::optional<std::string> RunningInstallationOf(const std::string& folder, RunningTerminalChecks& checks,
                                                 TraceSink& trace) {
    const std::optional<CheckedTerminal> terminal = checks.Of(folder, trace);
    if (!terminal || !terminal->running) return std::nullopt;
    return terminal->installationFolder;
}

std::string KindText(const ListsOfAKind& kind, std::size_t shown) {
    std::string text = std::string("\n\n") + kind.heading + " (всего: " + std::to_string(kind.lines.size()) + "):";
    for (std::size_t index = 0; index < kind.lines.size() && index < shown; ++index) text += "\n" + kind.lines[index];
    if (kind.lines.size() > shown) text += "\n… и ещё " + std::to_string(kind.lines.size() - shown) + ".";
    return text;
}

std::string ReportText(const Report& report, std::size_t shown) {
    std::string text = "Проверка файлов \"symbols.sel\": ни один файл не изменён.";
    for (const ListsOfAKind* kind : {&report.running, &report.toSort, &report.inOrder})
        if (!kind->lines.empty()) text += KindText(*kind, shown);
    if (report.toSort.lines.empty() && report.inOrder.lines.empty()) text += "\n\nФайлы \"symbols.sel\" не найдены.";
    return text;
}

}  // namespace

bool PreviewServerFolders(const ServerFolderList& folders, TraceSink& trace, const std::string& caption) {
    trace.Line("Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.");
    Report report;
    RunningTerminalChecks runningTerminals;
    UnreachedServers unreached;
    for (const std::string& folder : folders) {
        if (std::optional<std::string> installation = RunningInstallationOf(folder, runningTerminals, trace))
            AddOnce(report.running.lines, Quoted(*installation));
        if (const std::optional<ListOrder> order = ReadListOrder(folder, trace, unreached)) {
            ListsOfAKind& kind = order->inOrder ? report.inOrder : report.toSort;
            kind.lines.push_back(Quoted(folder) + " (записей: " + std::to_string(order->records) + ")");
        }
    }
    ShowUnreachedServers(caption, unreached);
    if (Sys::KeepsStandardOutput()) {
        WriteTextLines(ReportText(report, SIZE_MAX));
    } else {
        Utils::ShowNoticeBox(caption, ReportText(report, kListsInABox));
    }
    return !report.toSort.lines.empty();
}
