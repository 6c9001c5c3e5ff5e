// Terminal folder trees on the real disk, made for one test and removed after it, and the
// symbols.sel files in them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace EndToEnd {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kRecordBytes = 128;

// An empty folder of its own under the system's temporary folder, or under another folder,
// removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The path under which a Windows program sees a Linux path: Wine's drive Z: is the root.
std::string WinePath(const std::filesystem::path& path);

// The Wine prefix the exe runs in (scripts/wine-run's).
std::filesystem::path TestsWinePrefix();

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

// One 128-byte record: the name, its NUL, then bytes that only the terminal reads, different
// for every record so that a record split or mixed with another shows.
std::string SymbolRecord(const std::string& name, unsigned seed);
// A whole symbols.sel: the header, one record per name, then the remainder bytes.
std::string SymbolFile(const std::vector<std::string>& names, const std::string& header = "\x01\x02\x03\x04",
                       const std::string& remainder = "");
// What the program must make of a symbols.sel: its records in stable ascending order of name,
// each name byte compared as a signed 8-bit value; header and remainder as they were.
std::string SortedSymbolFile(const std::string& file);

// Every symbols.sel below a folder, by its path relative to the folder, with its bytes.
using FileSet = std::map<std::string, std::string>;
FileSet SymbolFilesBelow(const std::filesystem::path& folder);
// The same files after a correct run has sorted them.
FileSet Sorted(const FileSet& files);
// How the files differ from the expected ones, readably (the names of the records that differ,
// not their bytes); empty when they are the same.
std::string Differences(const FileSet& actual, const FileSet& expected);

}  // namespace EndToEnd
