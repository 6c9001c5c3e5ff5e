// Runs a test from another current folder and goes back when it ends.
#pragma once

#include <filesystem>

namespace Testing {

class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const std::filesystem::path& folder);
    ~CurrentFolderGuard();
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace Testing
