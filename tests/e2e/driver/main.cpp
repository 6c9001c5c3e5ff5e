// The end-to-end tests: they start the real program of one build, with the words a user types,
// on terminal trees on disk, and check what the user gets: the files, the console output, the
// message boxes and the exit status.
//
//   e2e_tests [gtest options] --build=linux|windows --program=PATH --system-text=PATH
//             --file-holder=PATH --terminal=PATH [--box-presser=PATH --wine-run=PATH]
//             [--linux-program=PATH]
//
// The Windows program shows real message boxes; they need a display, so without one the tests
// run themselves again under a virtual one (xvfb-run). scripts/test gives the tests of the whole
// run one display instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "config.h"

namespace {

[[noreturn]] void RunUnderVirtualDisplay(char** argv) {
    std::vector<char*> words = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
    for (char** word = argv; *word; ++word) words.push_back(*word);
    words.push_back(nullptr);
    execvp(words[0], words.data());
    std::perror("e2e_tests: xvfb-run");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> original(argv, argv + argc + 1);
    testing::InitGoogleTest(&argc, argv);
    if (!EndToEnd::ReadConfig(argc, argv)) return 2;
    if (EndToEnd::TheConfig().windows && !std::getenv("DISPLAY")) RunUnderVirtualDisplay(original.data());
    // A program that ends early must fail its test, not end the tests through a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
