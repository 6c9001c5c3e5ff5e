// A temporary folder tree on the real disk for tests: made empty on construction, removed with
// everything in it on destruction. Names inside the tree are given in the program's form,
// relative and with backslashes ("server\\symbols.sel"); Path() gives the full path the way the
// program sees it (on Windows the real path, on Linux its Z: form, as under Wine).
#pragma once

#include <filesystem>
#include <string>

namespace Testing {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Makes the folder and any missing folders above it.
    void MakeFolder(const std::string& relative) const;
    // Writes a file with exactly these bytes, replacing one that is there.
    void MakeFile(const std::string& relative, const std::string& bytes) const;
    // The bytes of a file in the tree.
    std::string ReadFile(const std::string& relative) const;

    // The program's path of the tree's root (no trailing backslash) or of an entry in it.
    std::string Path(const std::string& relative = "") const;
    // The same entry as a file system path, for std::filesystem.
    std::filesystem::path Native(const std::string& relative = "") const;

private:
    std::filesystem::path root_;
};

}  // namespace Testing
