#include "run.h"

#include <optional>
#include <string>
#include <utility>

#include "running_terminal.h"
#include "program_paths.h"
#include "server_folders.h"
#include "symbol_file.h"
#include "symbol_record.h"
#include "trace.h"
#include "usage.h"
#include "unreached_servers.h"
#include "utils/boxes.h"
#include "utils/file_hdd.h"
#include "utils/main_files.h"
#include "utils/paths.h"
#include "utils/string_s.h"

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

bool IsTraceMode(int argc, char* argv[]) {
    return argc > 1 && Utils::StringS::UpperA(Sys::CommandLineWord(argv[1])).starts_with("DEBUG");
}

// Explorer starts a program with a folder dropped onto it by that folder's absolute path as its
// only word.
std::optional<std::string> DroppedFolder(int argc, char* argv[]) {
    if (argc != 2) return std::nullopt;
    const std::string path = Sys::FolderWordToPath(argv[1]);
    if (!IsAbsolutePath(path) || Utils::GetPathKind(Utils::StripTrailingBackslash(path)) != Utils::PathKind::Folder)
        return std::nullopt;
    return path;
}

std::optional<std::string> FolderWord(int argc, char* argv[]) {
    if (argc < 3) return std::nullopt;
    return Sys::FolderWordToPath(argv[2]);
}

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

void SortServerFolders(const std::optional<std::string>& startWord, TraceSink& trace, RunObjects& run) {
    run.serverFolders = FindServerFolders(startWord, trace, run.texts, run.listing);
    trace.Line("Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.");
    RunningTerminalChecks runningTerminals;
    UnreachedServers unreached;
    for (const std::string& folder : run.serverFolders) {
        runningTerminals.BeforeSorting(folder, trace);
        if (std::optional<UnreachedServer> missed = SortSymbolFile(folder, trace, run.file, run.working, run.ordered))
            unreached.push_back(std::move(*missed));
    }
    ShowUnreachedServers(kProgramName, unreached);
    Utils::ShowNoticeBox(kProgramName, "Сортировка закончена.");
}

// The one place where failures stop: each is shown and the run goes on to its END step. True
// when an error box was shown.
bool RunGuarded(const std::optional<std::string>& startWord, TraceSink& trace, RunObjects& run) {
    try {
        SortServerFolders(startWord, trace, run);
        return false;
    } catch (char* text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (std::string& text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (...) {
        Utils::ShowUnknownErrorBox(kErrorCaption);
    }
    return true;
}

}  // namespace

int RunProgram(int argc, char* argv[]) {
    if (const std::optional<std::string> usage = RequestedUsageText(argc, argv)) {
        ShowUsageText(kProgramName, *usage);
        return 0;
    }
    const std::optional<std::string> dropped = DroppedFolder(argc, argv);
    ConsoleTrace console;
    SilentTrace silent;
    TraceSink& trace = !dropped && IsTraceMode(argc, argv) ? static_cast<TraceSink&>(console) : silent;
    if (!trace.Shown()) Sys::FreeConsole();
    RunObjects run;
    Sys::SetConsoleTitleA(kProgramName);
    if (trace.Shown()) PrepareTraceConsole(trace);
    const bool failed = RunGuarded(dropped ? dropped : FolderWord(argc, argv), trace, run);
    if (trace.Shown()) {
        trace.Line(kEndBanner);
        WaitForKey();
    }
    return failed ? Sys::ExitStatusAfterError() : 0;
}
