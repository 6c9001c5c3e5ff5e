#include "run.h"

#include <optional>
#include <string>
#include <utility>

#include "all_terminals.h"
#include "command_line.h"
#include "preview.h"
#include "running_terminal.h"
#include "server_folders.h"
#include "symbol_file.h"
#include "symbol_record.h"
#include "trace.h"
#include "usage.h"
#include "unreached_servers.h"
#include "utils/boxes.h"
#include "utils/file_hdd.h"
#include "utils/main_files.h"

namespace {

constexpr char kProgramName[] = "Quovalinder";
constexpr char kErrorCaption[] = "Quovalinder.exe";
constexpr char kStartBanner[] =
    "==== START ====================================== Quovalinder ====================================== START ====";
constexpr char kEndBanner[] =
    "==== END ======================================== Quovalinder ======================================== END ====";
static_assert(sizeof kStartBanner - 1 == 111 && sizeof kEndBanner - 1 == 111);
constexpr UINT kConsoleCodePage = 1251;

// Everything the run uses, created before the guarded region and destroyed after the END step
// in reverse order, so that the handlers and the END step still find them; the file object goes
// first and closes the last file it holds.
struct RunObjects {
    DiscoveryTexts texts;
    SymbolList working;
    SymbolList ordered;
    ServerFolderList serverFolders;
    Utils::FolderList listing;
    Utils::FileHdd file;
};

void WaitForKey() { Sys::ReadKey(); }

// The trace console shows code page 1251 and stays above other windows while the run goes on.
void PrepareTraceConsole(TraceSink& trace) {
    Sys::SetConsoleOutputCP(kConsoleCodePage);
    Sys::SetWindowPos(Sys::FindWindowA("ConsoleWindowClass", kProgramName), HWND_TOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE);
    trace.Line(kStartBanner);
    trace.Line("Для продолжения нажать на \"ENTER\".");
    WaitForKey();
}

void SortServerFolders(TraceSink& trace, RunObjects& run) {
    trace.Line("Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.");
    const TerminalsOfRun terminals = CheckTerminalsOfRun(run.serverFolders, trace);
    if (terminals.AllRunning()) throw RunningTerminalsText(terminals.running);
    UnreachedServers unreached;
    for (const std::string& folder : terminals.closed) {
        if (std::optional<UnreachedServer> missed = SortSymbolFile(folder, trace, run.file, run.working, run.ordered))
            unreached.push_back(std::move(*missed));
    }
    if (!terminals.running.empty()) Utils::ShowWarningBox(kProgramName, RunningTerminalsText(terminals.running));
    ShowUnreachedServers(kProgramName, unreached);
    Utils::ShowNoticeBox(kProgramName, "Сортировка закончена.");
}

// The one place where failures stop: each is shown and the run goes on to its END step. Returns
// the exit status.
int RunGuarded(const CommandLine& words, TraceSink& trace, RunObjects& run) {
    try {
        run.serverFolders = words.all ? EveryTerminalServerFolders(trace, run.listing, kProgramName)
                                      : FindServerFolders(StartWord(words), trace, run.texts, run.listing);
        if (words.check) return PreviewServerFolders(run.serverFolders, trace, kProgramName) ? Sys::ExitStatusOfListsToSort() : 0;
        SortServerFolders(trace, run);
        return 0;
    } catch (char* text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (std::string& text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (...) {
        Utils::ShowUnknownErrorBox(kErrorCaption);
    }
    return Sys::ExitStatusAfterError();
}

}  // namespace

int RunProgram(int argc, char* argv[]) {
    if (const std::optional<std::string> usage = RequestedUsageText(argc, argv)) {
        ShowUsageText(kProgramName, *usage);
        return 0;
    }
    const CommandLine words = ReadCommandLine(argc, argv);
    if (words.unknownWord) {
        ShowUsageText(kProgramName, HelpText());
        return Sys::ExitStatusAfterUnknownWord();
    }
    ConsoleTrace console;
    SilentTrace silent;
    TraceSink& trace = words.trace ? static_cast<TraceSink&>(console) : silent;
    if (!trace.Shown()) Sys::FreeConsole();
    RunObjects run;
    Sys::SetConsoleTitleA(kProgramName);
    if (trace.Shown()) PrepareTraceConsole(trace);
    const int status = RunGuarded(words, trace, run);
    if (trace.Shown()) {
        trace.Line(kEndBanner);
        WaitForKey();
    }
    return status;
}
