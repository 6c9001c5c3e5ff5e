/*
 * Builds symbols.sel files and scratch folders on disk, and works out independently what a sorted
 * file must hold. A test writes a file with SymbolFile and WriteBytes, reads the tree back with
 * SymbolFilesBelow, and passes it to Differences beside a set from Sorted. Everything between is
 * whole files held as strings, cut by the same header and record sizes, so builder, sorter and
 * difference report must agree on that layout.
 */
#include "terminal_tree.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace EndToEnd {

ScratchFolder::ScratchFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "quovalinder-e2e-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, so the pattern must be a writable
    // string, and root_ is taken from it only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string WinePath(const std::filesystem::path& path) {
    std::string text = "Z:" + std::filesystem::absolute(path).lexically_normal().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    // The root itself stays "Z:\", three characters long; "/tmp/a/" loses its last backslash and
    // becomes "Z:\tmp\a".
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    return text;
}

std::filesystem::path TestsWinePrefix() {
    if (const char* prefix = std::getenv("QUOVALINDER_WINEPREFIX")) return prefix;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/root") / ".cache/quovalinder-wine";
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    // Whole, not byte by byte: the files of some tests are tens of megabytes.
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the failbit of bytes, yet str() still gives the empty
    // string.
    bytes << stream.rdbuf();
    return std::move(bytes).str();
}

std::string SymbolRecord(const std::string& name, unsigned seed) {
    std::string record(kRecordBytes, '\0');
    std::copy(name.begin(), name.end(), record.begin());
    // Starts past the NUL that the zero fill left after the name: for "SYM0" and seed 1 the first
    // filler byte is at 5, (131 + 35) % 251 = 166.
    for (std::size_t i = name.size() + 1; i < kRecordBytes; ++i)
        record[i] = static_cast<char>((seed * 131 + i * 7) % 251);
    return record;
}

std::string SymbolFile(const std::vector<std::string>& names, const std::string& header,
                       const std::string& remainder) {
    std::string file = header;
    unsigned seed = 1;
    for (const std::string& name : names) file += SymbolRecord(name, seed++);
    return file + remainder;
}

namespace {

// The name order of the terminal's records: bytes as signed values, the NUL taking part.
bool NameBefore(const std::string& left, const std::string& right) {
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        // Byte 0xC0 counts as -64, below the NUL, so "A\xC0" comes before "A".
        auto a = static_cast<signed char>(left[i]);
        auto b = static_cast<signed char>(right[i]);
        if (a != b) return a < b;
        // Both names end here, so the filler behind them never decides and equal names stay a tie
        // for the stable sort.
        if (a == 0) return false;
    }
    return false;
}

}  // namespace

std::string SortedSymbolFile(const std::string& file) {
    if (file.size() < kHeaderBytes) return file;
    // Rounds down: 398 bytes give 3 records, and the 10 bytes from offset 388 on are carried over
    // unsorted.
    const std::size_t count = (file.size() - kHeaderBytes) / kRecordBytes;
    std::vector<std::string> records;
    for (std::size_t k = 0; k < count; ++k)
        records.push_back(file.substr(kHeaderBytes + k * kRecordBytes, kRecordBytes));
    std::stable_sort(records.begin(), records.end(), NameBefore);
    std::string sorted = file.substr(0, kHeaderBytes);
    for (const std::string& record : records) sorted += record;
    return sorted + file.substr(kHeaderBytes + count * kRecordBytes);
}

FileSet SymbolFilesBelow(const std::filesystem::path& folder) {
    FileSet files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() == "symbols.sel")
            files[entry.path().lexically_relative(folder).string()] = ReadBytes(entry.path());
    }
    return files;
}

FileSet Sorted(const FileSet& files) {
    FileSet sorted;
    for (const auto& [name, bytes] : files) sorted[name] = SortedSymbolFile(bytes);
    return sorted;
}

namespace {

std::string NameAt(const std::string& file, std::size_t offset) {
    // The copy stops at the name's NUL, leaving the filler out of the message.
    return offset < file.size() ? std::string(file.c_str() + offset) : std::string("(none)");
}

// The first difference between two versions of one file.
std::string FileDifference(const std::string& actual, const std::string& expected) {
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    // The loop has no bound of its own: it relies on equal sizes, checked above, and on a caller
    // that passes only files that differ.
    std::size_t at = 0;
    while (actual[at] == expected[at]) ++at;
    if (at < kHeaderBytes) return "the header differs";
    // A difference at byte 300 lies in record 2, which starts at 260, and is reported as byte 40.
    const std::size_t record = (at - kHeaderBytes) / kRecordBytes;
    const std::size_t start = kHeaderBytes + record * kRecordBytes;
    if (start + kRecordBytes > actual.size()) return "the bytes after the last record differ";
    return "record " + std::to_string(record) + " is " + NameAt(actual, start) + " instead of " +
           NameAt(expected, start) + " (byte " + std::to_string(at - start) + " differs)";
}

}  // namespace

std::string Differences(const FileSet& actual, const FileSet& expected) {
    std::string differences;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) differences += name + ": missing\n";
        else if (found->second != bytes) differences += name + ": " + FileDifference(found->second, bytes) + "\n";
    }
    // The first pass walks only the expected names, so surplus files need this second one.
    for (const auto& [name, bytes] : actual) {
        if (!expected.contains(name)) differences += name + ": not expected\n";
    }
    return differences;
}

}  // namespace EndToEnd
