// Stands in for the trading terminal while a test needs one running: the tests copy it as
// terminal.exe into an installation folder and start it from there, the Windows build's under
// Wine, so that the program finds a terminal.exe of that folder among the running processes.
//
//   terminal.exe READY END
//
// Creates the file READY once it runs, and runs until the file END appears, or two minutes have
// passed (a test that failed to end it leaves no process behind for long).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

constexpr auto kRunLimit = std::chrono::minutes(2);
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: terminal.exe READY END\n";
        return 2;
    }
    std::ofstream(argv[1]).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    return 0;
}
