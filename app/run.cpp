#include "run.h"

#include <optional>
#include <string>
#include <utility>

#include "server_folders.h"
#include "symbol_file.h"
#include "symbol_record.h"
#include "unreached_servers.h"
#include "utils/boxes.h"
#include "utils/console.h"
#include "utils/file_hdd.h"
#include "utils/main_files.h"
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

std::optional<std::string> FolderWord(int argc, char* argv[]) {
    if (argc < 3) return std::nullopt;
    return Sys::FolderWordToPath(argv[2]);
}

void WaitForKey() { Sys::ReadKey(); }

// The trace console shows code page 1251 and stays above other windows while the run goes on.
void PrepareTraceConsole() {
    Sys::SetConsoleOutputCP(kConsoleCodePage);
    Sys::SetWindowPos(Sys::FindWindowA("ConsoleWindowClass", kProgramName), HWND_TOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE);
    Utils::Console::WriteLine(kStartBanner);
    Utils::Console::WriteLine("Для продолжения нажать на \"ENTER\".");
    WaitForKey();
}

void SortServerFolders(int argc, char* argv[], bool trace, RunObjects& run) {
    run.serverFolders = FindServerFolders(FolderWord(argc, argv), trace, run.texts, run.listing);
    if (trace) Utils::Console::WriteLine("Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.");
    UnreachedServers unreached;
    for (const std::string& folder : run.serverFolders)
        if (std::optional<UnreachedServer> missed = SortSymbolFile(folder, trace, run.file, run.working, run.ordered))
            unreached.push_back(std::move(*missed));
    ShowUnreachedServers(kProgramName, unreached);
    Utils::ShowNoticeBox(kProgramName, "Сортировка закончена.");
}

// The one place where failures stop: each is shown and the run goes on to its END step.
void RunGuarded(int argc, char* argv[], bool trace, RunObjects& run) {
    try {
        SortServerFolders(argc, argv, trace, run);
    } catch (char* text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (std::string& text) {
        Utils::ShowErrorBox(kErrorCaption, text);
    } catch (...) {
        Utils::ShowUnknownErrorBox(kErrorCaption);
    }
}

}  // namespace

int RunProgram(int argc, char* argv[]) {
    const bool trace = IsTraceMode(argc, argv);
    if (!trace) Sys::FreeConsole();
    RunObjects run;
    Sys::SetConsoleTitleA(kProgramName);
    if (trace) PrepareTraceConsole();
    RunGuarded(argc, argv, trace, run);
    if (trace) {
        Utils::Console::WriteLine(kEndBanner);
        WaitForKey();
    }
    return 0;
}
