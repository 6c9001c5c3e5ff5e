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

// Explorer starts a program with a folder or a file dropped onto it by its absolute path as the
// only word; a symbols.sel stands for its server folder. Anything else at an absolute path is a
// place that is not there (a typo, a folder since removed), which must not fall back to the
// current folder.
void OnlyWordAsPlace(const char* word, const std::string& path, CommandLine& words) {
    const std::string place = Utils::StripTrailingBackslash(path);
    const Utils::PathKind kind = Utils::GetPathKind(place);
    if (kind == Utils::PathKind::Folder) {
        words.folderWord = path;
    } else if (kind == Utils::PathKind::File && SamePath(Utils::GetLastComponent(place), "symbols.sel")) {
        words.folderWord = Utils::StripTrailingBackslash(Utils::GetFolderPart(place));
    } else {
        words.placeNotFound = Sys::CommandLineWord(word);
    }
}

bool ReadOption(std::string_view word, CommandLine& words) {
    if (word == "--check") {
        words.check = true;
    } else if (word == "--all") {
        words.all = true;
    } else {
        return false;
    }
    return true;
}

// The words after the options: the first that only an option can be is one the program does not
// know.
void ReadModeAndFolder(int count, char* word[], CommandLine& words) {
    if (count == 0) return;
    if (LooksLikeOption(word[0]) || IsHelpWord(word[0])) {
        words.unknownWord = true;
    } else if (const std::string path = Sys::FolderWordToPath(word[0]); count == 1 && !words.all && IsAbsolutePath(path)) {
        OnlyWordAsPlace(word[0], path, words);
    } else {
        words.trace = IsTraceWord(word[0]);
        if (count > 1 && !words.all) words.folderWord = Sys::FolderWordToPath(word[1]);
    }
}

}  // namespace

CommandLine ReadCommandLine(int argc, char* argv[]) {
    CommandLine words;
    int first = 1;
    for (; first < argc && ReadOption(argv[first], words); ++first) {
    }
    ReadModeAndFolder(argc - first, argv + first, words);
    return words;
}

std::optional<std::string> StartWord(const CommandLine& words) {
    if (words.placeNotFound) throw "Нет такого каталога:\n" + *words.placeNotFound;
    return words.folderWord;
}
