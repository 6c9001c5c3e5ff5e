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
    bool trace = false;
    // The folder to start from as a program path; the current folder when there is none.
    std::optional<std::string> folderWord;
};

// Word 1 is the mode word (trace mode when, upper-cased, it begins with "DEBUG"), word 2 the
// folder; further words are ignored. An only word that is the absolute path of a folder (one
// dropped onto the program) is the folder to start from, in plain mode. /?, -h, --help,
// --version and -V are usage.h's and never reach here.
CommandLine ReadCommandLine(int argc, char* argv[]);

