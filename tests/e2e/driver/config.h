// What the end-to-end tests run: which build's program, and the helper programs beside it.
// Set once from the command line (see main.cpp) before any test runs.
#pragma once

#include <filesystem>

namespace EndToEnd {

struct Config {
    bool windows = false;                      // the program is Quovalinder.exe, run under Wine
    std::filesystem::path program;             // quovalinder or Quovalinder.exe
    std::filesystem::path systemText;          // system_text(.exe): the system's message texts
    std::filesystem::path boxPresser;          // box_presser.exe (Windows build)
    std::filesystem::path fileHolder;          // file_holder.exe (Windows build)
    std::filesystem::path wineRun;             // scripts/wine-run (Windows build)
    std::filesystem::path terminal;            // terminal_stand_in(.exe): a terminal that runs
    std::filesystem::path linuxProgram;        // the Linux program, to compare the builds; may be empty
};

const Config& TheConfig();
// Reads the --name=value options that follow the test framework's own; false on a bad option.
bool ReadConfig(int argc, char** argv);

}  // namespace EndToEnd
