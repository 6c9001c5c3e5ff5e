#include "unreached_servers.h"

#include <algorithm>
#include <string_view>

#include "platform/win32.h"
#include "program_paths.h"
#include "utils/boxes.h"

namespace {

// The ANSI functions take paths of up to MAX_PATH bytes.
constexpr std::size_t kLongestPath = MAX_PATH;

// A character that the code page lacks, a name on disk that is not UTF-8, or a separator inside a
// name reaches the program as '?', and no path through such a name can be opened.
constexpr std::string_view kUnreadableName = "В имени каталога есть символы, которые приложение не может прочитать.";
constexpr std::string_view kForbiddenName = "В имени каталога есть символы, недопустимые в Windows.";
// Windows drops a final dot of a folder's name, and then looks for another folder.
constexpr std::string_view kNameEndingInDot = "Имя каталога оканчивается точкой: Windows не открывает такие каталоги.";
constexpr std::string_view kPathTooLong = "Путь к файлу длиннее 260 символов.";

bool IsForbiddenInName(char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("\"*:<>|/\\").find(c) != std::string_view::npos;
}

// A path relative to the current folder may be short while its full form, which the system takes
// when it opens it, is not: the full form is measured.
bool IsTooLong(const std::string& filePath) { return Absolute(filePath).size() > kLongestPath; }

bool IsNotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Why the search could not reach the file; nothing when the folder simply holds none.
std::optional<std::string> ReasonNotReached(const std::string& name, const std::string& filePath, DWORD error) {
    if (name.find('?') != std::string::npos) return std::string(kUnreadableName);
    if (std::any_of(name.begin(), name.end(), IsForbiddenInName)) return std::string(kForbiddenName);
    if (name.ends_with('.')) return std::string(kNameEndingInDot);
    if (IsTooLong(filePath)) return std::string(kPathTooLong);
    if (IsNotFound(error)) return std::nullopt;
    return "Не удалось проверить каталог, код ошибки " + std::to_string(error) + ".";
}

}  // namespace

std::optional<UnreachedServer> PassOverFolderWithoutFile(const std::string& folder, const std::string& filePath,
                                                         Utils::PathKind kind, std::uint32_t searchError,
                                                         TraceSink& trace) {
    const std::optional<std::string> reason =
        kind == Utils::PathKind::Folder ? std::nullopt
                                        : ReasonNotReached(Utils::GetLastComponent(folder), filePath, searchError);
    if (!reason) {
        trace.FileNotFound(filePath);
        return std::nullopt;
    }
    trace.FileNotReached(filePath, *reason);
    return UnreachedServer{folder, *reason};
}

std::optional<UnreachedServer> PassOverPathTooLong(const std::string& folder, const std::string& filePath,
                                                   TraceSink& trace) {
    if (!IsTooLong(filePath)) return std::nullopt;
    trace.FileNotReached(filePath, std::string(kPathTooLong));
    return UnreachedServer{folder, std::string(kPathTooLong)};
}

void ShowUnreachedServers(const std::string& caption, const UnreachedServers& unreached) {
    if (unreached.empty()) return;
    std::string text = "Не отсортированы файлы \"symbols.sel\" в этих каталогах серверов:";
    for (const UnreachedServer& server : unreached)
        text += "\n\n\"" + Utils::GetLastComponent(server.folder) + "\"\n" + server.reason;
    Utils::ShowWarningBox(caption, text);
}
