/*
 * Copies, compares and measures files through raw POSIX descriptors, with buffers of fixed size so
 * that memory use does not grow with the file. Reader and SyncedWriter each own one descriptor and
 * close it on destruction, while failed system calls surface as std::system_error carrying errno.
 * SyncedWriter's destructor does not sync, so Finish has to be called after the last append.
 */
#include "files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Bench {
namespace {

constexpr std::size_t kPieceSize = 1 << 20;
constexpr std::size_t kCopyPieceSize = 64 << 20;

// Reads errno, so it has to be called straight after the failed call, before another one can
// overwrite it.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

int OpenOrThrow(const std::string& path, int flags) {
    // O_CLOEXEC keeps these descriptors out of the processes the runner starts. The mode 0666,
    // reduced by the umask, matters only when O_CREAT makes a new file.
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) ThrowErrno("open " + path);
    return descriptor;
}

void SyncOrThrow(int descriptor, const std::string& path) {
    if (::fdatasync(descriptor) != 0) ThrowErrno("fdatasync " + path);
}

// A file opened for reading, closed on every way out.
class Reader {
public:
    explicit Reader(const std::string& path) : path_(path), descriptor_(OpenOrThrow(path, O_RDONLY)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { ::close(descriptor_); }

    int Descriptor() const { return descriptor_; }

    // Fills as much of buffer as the file still has; 0 at its end.
    std::size_t Fill(std::vector<char>& buffer) {
        std::size_t filled = 0;
        // read may return less than asked for, so it is repeated until the buffer is full or the
        // file ends. A count below the buffer's size therefore means the end was reached, which
        // SameContent relies on.
        while (filled < buffer.size()) {
            const ssize_t piece = ::read(descriptor_, buffer.data() + filled, buffer.size() - filled);
            if (piece < 0 && errno == EINTR) continue;
            if (piece < 0) ThrowErrno("read " + path_);
            if (piece == 0) break;
            filled += static_cast<std::size_t>(piece);
        }
        return filled;
    }

private:
    std::string path_;
    int descriptor_;
};

}  // namespace

SyncedWriter::SyncedWriter(const std::string& path)
    : path_(path), descriptor_(OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC)) {}

SyncedWriter::~SyncedWriter() { ::close(descriptor_); }

void SyncedWriter::Append(const void* bytes, std::size_t count) {
    const auto* next = static_cast<const char*>(bytes);
    // write may take only part of the bytes; next and count move on by what was taken. A count of
    // 0 writes nothing.
    while (count > 0) {
        const ssize_t piece = ::write(descriptor_, next, count);
        if (piece < 0 && errno == EINTR) continue;
        if (piece <= 0) ThrowErrno("write " + path_);
        next += piece;
        count -= static_cast<std::size_t>(piece);
    }
}

void SyncedWriter::AppendFile(const std::string& path) {
    const Reader source(path);
    for (;;) {
        // The null offsets make the kernel use and advance both descriptors' own positions, so
        // each round continues where the last one stopped and the bytes land after earlier
        // appends.
        const ssize_t piece = ::copy_file_range(source.Descriptor(), nullptr, descriptor_, nullptr, kCopyPieceSize, 0);
        if (piece < 0 && errno == EINTR) continue;
        if (piece < 0) ThrowErrno("copy_file_range " + path + " to " + path_);
        if (piece == 0) break;
    }
}

void SyncedWriter::Finish() { SyncOrThrow(descriptor_, path_); }

void CopyFileSynced(const std::string& from, const std::string& to) {
    // The target is truncated before the source is opened, so from and to must be different files.
    SyncedWriter target(to);
    target.AppendFile(from);
    target.Finish();
}

bool SameContent(const std::string& first, const std::string& second) {
    Reader one(first);
    Reader other(second);
    std::vector<char> oneBuffer(kPieceSize);
    std::vector<char> otherBuffer(kPieceSize);
    for (;;) {
        const std::size_t oneCount = one.Fill(oneBuffer);
        const std::size_t otherCount = other.Fill(otherBuffer);
        // Counts are compared first, so equal looks only at bytes both files filled. Two equal
        // files of 1,500,000 bytes match in pieces of 1,048,576 and 451,424, then both give 0 and
        // the result is true.
        if (oneCount != otherCount || !std::equal(oneBuffer.begin(), oneBuffer.begin() + static_cast<std::ptrdiff_t>(oneCount), otherBuffer.begin()))
            return false;
        if (oneCount == 0) return true;
    }
}

// Counts newline characters, so a last line without one is not included: "a\nb" gives 1.
std::uint64_t LineCount(const std::string& path) {
    Reader file(path);
    std::vector<char> buffer(kPieceSize);
    std::uint64_t lines = 0;
    while (const std::size_t count = file.Fill(buffer))
        lines += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), '\n'));
    return lines;
}

std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// An absent path is no error, but a folder that still has entries makes remove throw.
void RemoveIfPresent(const std::string& path) { std::filesystem::remove(path); }

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace Bench
