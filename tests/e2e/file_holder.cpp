// Holds a file open without sharing it, as another program on the user's machine might, so that
// every other attempt to open it fails with a sharing violation: on Windows through the real
// share mode, on Linux through the lock by which our layer models share modes.
//
//   file_holder FILE READY RELEASE
//
// Opens FILE (a program path) for reading and writing with share mode 0, creates the file READY
// and keeps FILE open until the file RELEASE appears, or a minute has passed.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/sys.h"

namespace {

constexpr auto kHoldLimit = std::chrono::minutes(1);
constexpr auto kPoll = std::chrono::milliseconds(10);

void WaitFor(const std::filesystem::path& release) {
    const auto deadline = std::chrono::steady_clock::now() + kHoldLimit;
    while (!std::filesystem::exists(release) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: file_holder FILE READY RELEASE\n";
        return 2;
    }
    const HANDLE held = Sys::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::cerr << "file_holder: cannot open " << argv[1] << " (error " << Sys::GetLastError() << ")\n";
        return 1;
    }
    std::ofstream(argv[2]).put('\n');
    WaitFor(argv[3]);
    Sys::CloseHandle(held);
    return 0;
}
