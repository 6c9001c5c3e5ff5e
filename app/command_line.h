// The words of the command line, read as the user meant them: the options that come first, the
// mode word and the folder word, or an only word that names a place, as Explorer gives a folder
// or a file dropped onto the program.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    // The first word looks like an option the program does not know (-x, --dry-run, and for the
    // exe /x), or is "help": the run shows how to use the program and does nothing else.
    bool unknownWord = false;
    // --check: a preview that reads the lists and tells which the run would change, writing none.
    bool check = false;
    // --all: every terminal of this user, wherever its data folder is; the words after the options
    // are the mode word alone.
    bool all = false;
    bool trace = false;
    // The folder to start from as a program path; the current folder when there is none.
    std::optional<std::string> folderWord;
    // An only word that is an absolute path but names no folder and no symbols.sel, as given.
    std::optional<std::string> placeNotFound;
};

// The options come first (--check, --all, in either order); of the words after them, the first is the mode word (trace mode
// when, upper-cased, it begins with "DEBUG"), the second the folder; further words are ignored. An only word that is an absolute path is the place to
// start from, in plain mode, as Explorer gives a folder or file dropped onto the program: a
// folder, or the server folder of a symbols.sel. /?, -h, --help,
// --version and -V are usage.h's and never reach here.
CommandLine ReadCommandLine(int argc, char* argv[]);


// The folder word of the run; throws the error box's text (a string) when its only word named a
// place that is not there, so that nothing is searched or written.
std::optional<std::string> StartWord(const CommandLine& words);
