/*
 * Keeps the one configuration that the tests read through TheConfig(). ReadConfig() fills it from
 * the command line, one --name=value option at a time, and has to run before anything relies on
 * the values.
 */
#include "config.h"

#include <iostream>
#include <string_view>

namespace EndToEnd {
namespace {

Config config;

// Splits at the first '=', so a value may hold more of them: "--program=/a=b" gives the name
// "program" and the value "/a=b".
bool ReadOption(std::string_view option) {
    const auto equals = option.find('=');
    if (!option.starts_with("--") || equals == std::string_view::npos) return false;
    const std::string_view name = option.substr(2, equals - 2);
    const std::filesystem::path value(option.substr(equals + 1));
    // Any value other than "windows" selects the Linux build.
    if (name == "build") config.windows = value == "windows";
    else if (name == "program") config.program = value;
    else if (name == "system-text") config.systemText = value;
    else if (name == "box-presser") config.boxPresser = value;
    else if (name == "file-holder") config.fileHolder = value;
    else if (name == "wine-run") config.wineRun = value;
    else if (name == "terminal") config.terminal = value;
    else if (name == "linux-program") config.linuxProgram = value;
    else return false;
    return true;
}

}  // namespace

const Config& TheConfig() { return config; }

bool ReadConfig(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!ReadOption(argv[i])) {
            std::cerr << "e2e_tests: unknown option " << argv[i] << "\n";
            return false;
        }
    }
    // Only these two are required; the other paths stay empty when not given.
    return !config.program.empty() && !config.systemText.empty();
}

}  // namespace EndToEnd
