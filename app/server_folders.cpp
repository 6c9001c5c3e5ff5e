#include "server_folders.h"

#include <string_view>

#include "field_text.h"
#include "terminal_folders.h"
#include "unnamed_folder.h"
#include "utils/paths.h"

namespace {

// Thrown as plain char* so that the run's first handler shows them; arrays rather than string
// literals, because a literal is const and would slip past that handler.
char notInTerminal[] = "Приложение находится не в каталогах терминала МТ4.";
char noServerFolders[] = "Отсутствуют каталоги серверов.";

void WriteStartFolderLines(const std::string& startFolder, TraceSink& trace) {
    trace.FolderLines("Путь к текущему каталогу:", startFolder);
    // The program's contract: "Контроллируем" is spelled so, as the program has always written it.
    trace.Line("Контроллируем наличие файла \"symbols.sel\" в текущем каталоге.");
}

bool HoldsSymbolFile(const std::string& folder) {
    return Utils::GetPathKind(folder + "\\symbols.sel") == Utils::PathKind::File;
}

// A path drops the dots and spaces that end a name (downloads. is the folder downloads), so the
// name is compared as the path will use it.
std::string_view NameAsPathUsesIt(std::string_view name) {
    const std::size_t kept = name.find_last_not_of(". ");
    return name.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
}

ServerFolderList ListServerFolders(const std::string& listingFolder, Utils::FolderList& listing) {
    Utils::MainFiles::GetList(listingFolder + "\\*", listing);
    const std::string prefix = Utils::AddTrailingBackslash(listingFolder);
    ServerFolderList folders;
    for (const Utils::FolderEntry& entry : listing) {
        const std::string_view name = FieldText(entry.cFileName);
        if (NameAsPathUsesIt(name) != "downloads") folders.push_back(prefix + std::string(name));
    }
    return folders;
}

ServerFolderList ListEach(const HistoryFolders& histories, Utils::FolderList& listing) {
    ServerFolderList folders;
    for (const std::string& history : histories) {
        ServerFolderList listed = ListServerFolders(history, listing);
        folders.insert(folders.end(), listed.begin(), listed.end());
    }
    return folders;
}

// A folder named with "Trade" is listed through its history; only when that fails may it be the
// installation folder of a current terminal, whose lists are in its data folder.
ServerFolderList TradeFolderServers(const std::string& startFolder, TraceSink& trace, Utils::FolderList& listing) {
    try {
        return ListServerFolders(startFolder + "\\" + kHistoryFolder, listing);
    } catch (std::string&) {
        const std::optional<HistoryFolders> histories = InstallationHistories(startFolder, trace);
        if (!histories) throw;
        return ListEach(*histories, listing);
    }
}

// The program's contract: letter case matters in both names, so a start folder named History is
// no history folder (a server folder's history is found in any case: terminal_folders.cpp).
ServerFolderList TerminalServers(const DiscoveryTexts& texts, TraceSink& trace, Utils::FolderList& listing) {
    if (texts.lastComponent == kHistoryFolder) return ListServerFolders(texts.startFolder, listing);
    if (texts.lastComponent.find("Trade") != std::string::npos)
        return TradeFolderServers(texts.startFolder, trace, listing);
    const std::optional<HistoryFolders> histories = OtherTerminalHistories(texts.startFolder, trace);
    if (!histories) throw notInTerminal;
    return ListEach(*histories, listing);
}

}  // namespace

ServerFolderList FindServerFolders(const std::optional<std::string>& folderWord, TraceSink& trace,
                                   DiscoveryTexts& texts, Utils::FolderList& listing) {
    texts.startFolder = Utils::StripTrailingBackslash(folderWord ? *folderWord : CurrentFolderOrRefusal());
    WriteStartFolderLines(texts.startFolder, trace);
    // An empty start folder (an empty word, or a current folder the system could not give) names
    // no folder at all; probing it would reach \symbols.sel at the root of the current drive.
    if (texts.startFolder.empty()) throw notInTerminal;
    if (HoldsSymbolFile(texts.startFolder)) return {texts.startFolder};
    texts.lastComponent = Utils::GetLastComponent(texts.startFolder);
    ServerFolderList folders = TerminalServers(texts, trace, listing);
    if (folders.empty()) throw noServerFolders;
    return folders;
}

ServerFolderList ServerFoldersOf(const HistoryFolders& histories, Utils::FolderList& listing) {
    ServerFolderList folders = ListEach(histories, listing);
    if (folders.empty()) throw noServerFolders;
    return folders;
}
