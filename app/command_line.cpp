#include "command_line.h"

#include <cctype>
#include <string_view>

#include "platform/sys.h"
#include "program_paths.h"
#include "utils/paths.h"
#include "utils/string_s.h"

namespace {

bool IsTraceWord(const char* word) { return Utils::StringS::UpperA(Sys::CommandLineWord(word)).starts_with("DEBUG"); }

// A word that only an option can be: -x or --name in both programs, and for the exe /x or /?
// as Windows programs take their switches. For the Linux program /x is a path.
bool LooksLikeOption(std::string_view word) {
    if (word.starts_with('-')) return true;
    if (Sys::SlashBeginsAPath() || word.size() < 2 || word[0] != '/') return false;
    return std::isalpha(static_cast<unsigned char>(word[1])) || word[1] == '?';
}

// Asked by a user who has not read the help yet, so letter case does not matter.
bool IsHelpWord(const char* word) { return Utils::StringS::UpperA(Sys::CommandLineWord(word)) == "HELP"; }

// Explorer starts a program with a folder dropped onto it by that folder's absolute path as its
// only word.
std::optional<std::string> DroppedFolder(const std::string& path) {
    if (!IsAbsolutePath(path) || Utils::GetPathKind(Utils::StripTrailingBackslash(path)) != Utils::PathKind::Folder)
        return std::nullopt;
    return path;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char* argv[]) {
    if (argc < 2) return {};
    CommandLine words;
    if (LooksLikeOption(argv[1]) || IsHelpWord(argv[1])) {
        words.unknownWord = true;
    } else if (std::optional<std::string> dropped = argc == 2 ? DroppedFolder(Sys::FolderWordToPath(argv[1])) : std::nullopt) {
        words.folderWord = std::move(dropped);
    } else {
        words.trace = IsTraceWord(argv[1]);
        if (argc > 2) words.folderWord = Sys::FolderWordToPath(argv[2]);
    }
    return words;
}
