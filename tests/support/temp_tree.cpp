/*
 * Makes a folder with a random name and does all file work below it, with Native turning
 * backslash-separated names into real paths. A folder that cannot be made or a file that cannot be
 * opened throws, so a test does not carry on without its data.
 */
#include "temp_tree.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/sys.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

// A fresh name under the system's temporary folder; several test processes may run at once.
fs::path MakeUniqueRoot() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "quovalinder-test-" << std::hex << random();
        const fs::path candidate = fs::temp_directory_path() / name.str();
        // False means the name is already taken, perhaps by another process, and leads to another
        // try; a real failure throws at once.
        if (fs::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("no fresh temporary folder could be made");
}

// Appends each backslash-separated part, so the path uses the file system's own separator.
fs::path Join(fs::path base, const std::string& relative) {
    std::istringstream parts(relative);
    // Empty parts are skipped: "server\symbols.sel" adds two parts, while an empty text returns
    // the base itself, which is how Path() and Native() give the root.
    for (std::string part; std::getline(parts, part, '\\');)
        if (!part.empty()) base /= part;
    return base;
}

}  // namespace

TempTree::TempTree() : root_(MakeUniqueRoot()) {}

TempTree::~TempTree() {
    // Takes the error instead of an exception, which would end the program if it left a
    // destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TempTree::MakeFolder(const std::string& relative) const { fs::create_directories(Native(relative)); }

void TempTree::MakeFile(const std::string& relative, const std::string& bytes) const {
    std::ofstream file(Native(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too, since the stream stays in its failed state through the write.
    if (!file) throw std::runtime_error("test file not written: " + relative);
}

std::string TempTree::ReadFile(const std::string& relative) const {
    std::ifstream file(Native(relative), std::ios::binary);
    if (!file) throw std::runtime_error("test file not readable: " + relative);
    // Reads the stream buffer directly, so white space and zero bytes come through unchanged.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string TempTree::Path(const std::string& relative) const {
    return Sys::FolderWordToPath(Native(relative).string().c_str());
}

fs::path TempTree::Native(const std::string& relative) const { return Join(root_, relative); }

}  // namespace Testing
