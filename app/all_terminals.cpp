/*
 * Turns the application data folders the system reports for this user into the list of server
 * folders to sort. The prefixes go to the trace and the unread folders to a warning box before the
 * search starts, so both are told even when the search then finds nothing. Histories found under
 * the folders are passed on with the caller's listing to become the result.
 */
#include "all_terminals.h"

#include <vector>

#include "platform/sys.h"
#include "terminal_folders.h"
#include "utils/boxes.h"

namespace {

void WritePrefixLines(const std::vector<std::string>& prefixes, TraceSink& trace) {
    if (prefixes.empty()) return;
    trace.Line("Префиксы Wine этого пользователя:");
    for (const std::string& prefix : prefixes) trace.Line("\"" + prefix + "\"");
}

void ShowUnreadFolders(const std::vector<Sys::UnreadFolder>& unread, const std::string& caption) {
    if (unread.empty()) return;
    std::string text = "Не просмотрены эти каталоги, в которых могут быть терминалы МТ4:";
    for (const Sys::UnreadFolder& folder : unread)
        text += "\n\n\"" + folder.folder + "\"\nНе удалось прочитать каталог, код ошибки " +
                std::to_string(folder.error) + ".";
    Utils::ShowWarningBox(caption, text);
}

std::string NothingFoundText(const std::vector<std::string>& places) {
    std::string text = "Не найдены каталоги данных терминалов МТ4. Просмотрены каталоги:";
    for (const std::string& place : places) text += "\n" + FolderOfDataFolders(place);
    return text;
}

}  // namespace

ServerFolderList EveryTerminalServerFolders(TraceSink& trace, Utils::FolderList& listing, const std::string& caption) {
    const Sys::UserApplicationData applicationData = Sys::AllApplicationDataFolders();
    WritePrefixLines(applicationData.prefixes, trace);
    ShowUnreadFolders(applicationData.unread, caption);
    const HistoryFolders histories = UserTerminalHistories(applicationData.folders, trace);
    // Thrown as a std::string, so a handler for std::exception does not catch it.
    if (histories.empty()) throw NothingFoundText(applicationData.places);
    return ServerFoldersOf(histories, listing);
}
