#include "terminal_folders.h"

#include <cctype>
#include <string_view>

#include "field_text.h"
#include "origin_file.h"
#include "place.h"
#include "platform/sys.h"
#include "program_paths.h"
#include "utils/main_files.h"
#include "utils/paths.h"
#include "utils/string_s.h"

namespace {

// Where the terminal keeps the folder of data folders, below the user's application data.
constexpr char kDataFoldersBelowApplicationData[] = "MetaQuotes\\Terminal";

// The name history in capitals, as UpperA gives it: its letters are ASCII ones.
std::string UpperCaseHistory() {
    std::string upper = kHistoryFolder;
    for (char& letter : upper) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return upper;
}

std::string Child(const std::string& folder, std::string_view name) { return folder + "\\" + std::string(name); }

// Only a folder counts: a plain file called history does not make its parent a data folder.
bool HoldsFolder(const std::string& folder, std::string_view name) {
    return Utils::GetPathKind(Child(folder, name)) == Utils::PathKind::Folder;
}

bool HoldsTerminalProgram(const std::string& folder) {
    return Utils::GetPathKind(Child(folder, kTerminalProgram)) == Utils::PathKind::File;
}

// The installation folder that the origin.txt of a folder names, as a program path: on Linux the
// path it has in the Wine prefix that holds the folder.
std::optional<std::string> InstallationNamedBy(const std::string& dataFolder) {
    const std::optional<std::string> named = OriginFileFolder(Child(dataFolder, kOriginFile));
    if (!named) return std::nullopt;
    return Sys::InstallationFolderPath(dataFolder, *named);
}

struct DataFolder {
    std::string folder;
    std::string installation;  // what its origin.txt names
};

// A folder is a data folder when its origin.txt names an installation and it has a history.
std::optional<DataFolder> AsDataFolder(const std::string& folder) {
    std::optional<std::string> installation = InstallationNamedBy(folder);
    if (!installation || !HoldsFolder(folder, kHistoryFolder)) return std::nullopt;
    return DataFolder{folder, std::move(*installation)};
}

// The sub-folders of a folder in listing order; none when it cannot be listed, as a root of data
// folders that was never made.
std::vector<std::string> SubFolders(const std::string& folder) {
    Utils::FolderList listing;
    // GetList reports failure by throwing a string, which here becomes an empty list, so one
    // unreadable root does not stop the search through the others. Exceptions of other types still
    // pass through.
    try {
        Utils::MainFiles::GetList(Child(folder, "*"), listing);
    } catch (std::string&) {
        return {};
    }
    std::vector<std::string> folders;
    for (const Utils::FolderEntry& entry : listing) folders.push_back(Child(folder, FieldText(entry.cFileName)));
    return folders;
}

// Keeps the order of the given folders, which in the end is the order in which the histories are
// returned.
std::vector<DataFolder> DataFoldersAmong(const std::vector<std::string>& folders) {
    std::vector<DataFolder> found;
    for (const std::string& folder : folders)
        if (std::optional<DataFolder> data = AsDataFolder(folder)) found.push_back(std::move(*data));
    return found;
}

HistoryFolders HistoriesOf(const std::vector<DataFolder>& dataFolders) {
    HistoryFolders histories;
    for (const DataFolder& data : dataFolders) histories.push_back(Child(data.folder, kHistoryFolder));
    return histories;
}

void WriteFolderLines(const char* heading, const std::vector<DataFolder>& dataFolders, TraceSink& trace) {
    trace.Line(heading);
    for (const DataFolder& data : dataFolders) trace.Line("\"" + data.folder + "\"");
}

// Thrown as a string, since it names the folder.
std::string InstallationFolderText(const std::string& installation) {
    return "Приложение находится в каталоге установки терминала МТ4:\n" + installation +
           "\nФайлы \"symbols.sel\" этого терминала находятся в его каталоге данных.\n"
           "Откройте каталог данных в терминале через меню \"Файл\" > \"Открыть каталог данных\", "
           "скопируйте приложение в этот каталог и запустите его оттуда.";
}

// The data folders whose origin.txt names this installation, in whatever form (C:\ for a start
// in Z:\...\drive_c\), in the folder of data folders of every application data the system gives.
HistoryFolders DataFolderHistories(const std::string& installation, TraceSink& trace) {
    trace.Line("Текущий каталог является каталогом установки терминала МТ4.");
    const Place start(installation);
    std::vector<DataFolder> own;
    for (const std::string& applicationData : Sys::ApplicationDataFolders(installation))
        for (DataFolder& data : DataFoldersAmong(SubFolders(FolderOfDataFolders(applicationData))))
            if (Place(data.installation).IsSameAs(start)) own.push_back(std::move(data));
    if (own.empty()) throw InstallationFolderText(installation);
    WriteFolderLines(own.size() == 1 ? "Каталог данных терминала:" : "Каталоги данных терминала:", own, trace);
    return HistoriesOf(own);
}

bool IsInstallationFolder(const std::string& folder) {
    return HoldsTerminalProgram(folder) && !HoldsFolder(folder, kHistoryFolder);
}

// A folder with its own history: a data folder, or a portable installation.
std::optional<HistoryFolders> OwnHistory(const std::string& folder, TraceSink& trace) {
    const char* line = nullptr;
    if (InstallationNamedBy(folder)) {
        line = "Текущий каталог является каталогом данных терминала МТ4.";
    } else if (HoldsTerminalProgram(folder)) {
        line = "Текущий каталог является каталогом терминала МТ4.";
    } else {
        return std::nullopt;
    }
    trace.Line(line);
    return HistoryFolders{Child(folder, kHistoryFolder)};
}

}  // namespace

std::optional<HistoryFolders> OtherTerminalHistories(const std::string& startFolder, TraceSink& trace) {
    if (HoldsFolder(startFolder, kHistoryFolder)) {
        if (std::optional<HistoryFolders> own = OwnHistory(startFolder, trace)) return own;
    } else if (HoldsTerminalProgram(startFolder)) {
        return DataFolderHistories(startFolder, trace);
    }
    const std::vector<DataFolder> dataFolders = DataFoldersAmong(SubFolders(startFolder));
    if (dataFolders.empty()) return std::nullopt;
    WriteFolderLines("Каталоги данных терминалов МТ4 в текущем каталоге:", dataFolders, trace);
    return HistoriesOf(dataFolders);
}

std::optional<HistoryFolders> InstallationHistories(const std::string& startFolder, TraceSink& trace) {
    if (!IsInstallationFolder(startFolder)) return std::nullopt;
    return DataFolderHistories(startFolder, trace);
}

// %APPDATA% may end with a backslash, as a drive's root does.
std::string FolderOfDataFolders(const std::string& applicationData) {
    return applicationData + (applicationData.ends_with('\\') ? "" : "\\") + kDataFoldersBelowApplicationData;
}

HistoryFolders UserTerminalHistories(const std::vector<std::string>& applicationDataFolders, TraceSink& trace) {
    std::vector<DataFolder> dataFolders;
    for (const std::string& applicationData : applicationDataFolders)
        for (DataFolder& data : DataFoldersAmong(SubFolders(FolderOfDataFolders(applicationData))))
            dataFolders.push_back(std::move(data));
    if (!dataFolders.empty()) WriteFolderLines("Каталоги данных терминалов МТ4 этого пользователя:", dataFolders, trace);
    return HistoriesOf(dataFolders);
}

std::optional<std::string> TerminalFolderOf(const std::string& serverFolder) {
    const std::string history = ParentFolder(Absolute(serverFolder));
    // The program's contract: here history is any letter case, as Windows finds the folder, so
    // that no server folder of a terminal escapes its running-terminal check; a start folder's own
    // name must be history exactly (server_folders.cpp).
    if (Utils::StringS::UpperA(Utils::GetLastComponent(history)) != UpperCaseHistory()) return std::nullopt;
    return ParentFolder(history);
}

std::string InstallationFolderOf(const std::string& terminalFolder) {
    const std::optional<std::string> named = InstallationNamedBy(terminalFolder);
    return named ? Absolute(*named) : terminalFolder;
}
