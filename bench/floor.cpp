// The floors of a rewrite of symbols.sel in place: open the file, read its records behind the
// header, write them all back in one call. "whole" reads all records with one read and orders
// nothing, the least input and output a rewrite can do; "by-record" reads them one read at a
// time, as trace mode does. "durable" is the least a rewrite that survives a power cut at any
// moment can do, in the cheapest way the system offers, as the program's list and backup are
// made: one read into memory whose pages are touched on up to eight threads first (on 2 MiB
// boundaries, offered for huge pages, from 4 MiB on); the records written to a new file beside
// it, opened with O_DSYNC, its whole 4 KiB blocks past the page cache where the file system takes
// that, the file and its folder flushed; the records reversed (each moved once, as an ordering in
// place moves them, though not into a correct order); the write in place and its flush; the new
// file removed. It checks nothing. C library only, so that its start is the least a program's
// start can be.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reversed_records.h"

namespace {

constexpr off_t kHeaderSize = 4;
// The alignment of memory, offset and length that every disk's direct writes take.
constexpr std::size_t kDirectBlock = 4096;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

std::size_t RecordCount(int file) {
    struct stat status {};
    if (::fstat(file, &status) != 0) Fail("fstat");
    if (status.st_size < kHeaderSize) return 0;
    return static_cast<std::size_t>(status.st_size - kHeaderSize) / Floor::kRecordSize;
}

void SeekBehindHeader(int file) {
    if (::lseek(file, kHeaderSize, SEEK_SET) != kHeaderSize) Fail("lseek");
}

void ReadExactly(int file, char* into, std::size_t bytes) {
    if (::read(file, into, bytes) != static_cast<ssize_t>(bytes)) Fail("read");
}

void WriteExactly(int file, const char* from, std::size_t bytes) {
    if (::write(file, from, bytes) != static_cast<ssize_t>(bytes)) Fail("write");
}

// The whole blocks go past the page cache where the file system allows it, the rest through it.
void WriteBesideDirectly(int file, const char* records, std::size_t total) {
    const std::size_t direct = total / kDirectBlock * kDirectBlock;
    const int flags = ::fcntl(file, F_GETFL);
    if (direct > 0 && ::fcntl(file, F_SETFL, flags | O_DIRECT) == 0) {
        const ssize_t written = ::write(file, records, direct);
        if (written < 0 && errno != EINVAL) Fail("write");
        if (::fcntl(file, F_SETFL, flags) != 0) Fail("fcntl");
        if (written == static_cast<ssize_t>(direct)) return WriteExactly(file, records + direct, total - direct);
        if (written > 0) Fail("write");
    }
    WriteExactly(file, records, total);
}

void FlushFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) Fail(folderPath.c_str());
}

void WriteDurableCopy(const std::string& path, const char* records, std::size_t total) {
    const int copy = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_DSYNC | O_CLOEXEC, 0666);
    if (copy < 0) Fail(path.c_str());
    WriteBesideDirectly(copy, records, total);
    if (::fdatasync(copy) != 0) Fail("fdatasync");
    if (::close(copy) != 0) Fail("close");
    FlushFolderOf(path);
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallestMapped = 2 * kHugePage;
constexpr std::size_t kTouchedByOneThread = std::size_t{16} << 20;
constexpr std::size_t kMostThreads = 8;

struct Stretch {
    char* start;
    std::size_t length;
};

void* TouchPages(void* argument) {
    const Stretch* stretch = static_cast<const Stretch*>(argument);
    for (std::size_t at = 0; at < stretch->length; at += 4096) stretch->start[at] = 0;
    return nullptr;
}

// Pages cleared by the kernel on several threads at once, before the read copies into them.
void TouchOnThreads(char* start, std::size_t length) {
    const std::size_t threads = std::min(length / kTouchedByOneThread + 1, kMostThreads);
    const std::size_t pages = length / 4096;
    Stretch stretches[kMostThreads];
    pthread_t helpers[kMostThreads];
    for (std::size_t index = 0; index < threads; ++index) {
        const std::size_t first = pages * index / threads;
        stretches[index] = {start + first * 4096, (pages * (index + 1) / threads - first) * 4096};
        if (index > 0 && ::pthread_create(&helpers[index], nullptr, TouchPages, &stretches[index]) != 0)
            Fail("pthread_create");
    }
    TouchPages(&stretches[0]);
    for (std::size_t index = 1; index < threads; ++index) ::pthread_join(helpers[index], nullptr);
}

// Room for bytes, aligned for direct writes; a large block on huge-page boundaries and touched.
char* DurableMemory(std::size_t bytes) {
    const std::size_t length = (bytes / kDirectBlock + 1) * kDirectBlock;
    if (length < kSmallestMapped) {
        char* const memory = static_cast<char*>(std::aligned_alloc(kDirectBlock, length));
        if (!memory) Fail("aligned_alloc");
        return memory;
    }
    void* const mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) Fail("mmap");
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    char* const start = reinterpret_cast<char*>((address + kHugePage - 1) & ~(kHugePage - 1));
    ::madvise(start, length, MADV_HUGEPAGE);
    TouchOnThreads(start, length);
    return start;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* const mode = argc == 3 ? argv[1] : "";
    const bool byRecord = std::strcmp(mode, "by-record") == 0;
    const bool durable = std::strcmp(mode, "durable") == 0;
    if (!byRecord && !durable && std::strcmp(mode, "whole") != 0) {
        std::fprintf(stderr, "usage: %s whole|by-record|durable SYMBOLS.SEL\n", argv[0]);
        return 2;
    }
    const int file = ::open(argv[2], O_RDWR | O_CLOEXEC);
    if (file < 0) Fail(argv[2]);
    const std::size_t count = RecordCount(file);
    const std::size_t total = count * Floor::kRecordSize;
    // Left uninitialised: the reads fill every byte. One block more, so that no records is no
    // failure; aligned for the direct writes.
    char* const records = durable ? DurableMemory(total)
                                  : static_cast<char*>(std::aligned_alloc(kDirectBlock, (total / kDirectBlock + 1) * kDirectBlock));
    if (!records) Fail("aligned_alloc");
    SeekBehindHeader(file);
    if (byRecord)
        for (std::size_t i = 0; i < count; ++i) ReadExactly(file, records + i * Floor::kRecordSize, Floor::kRecordSize);
    else
        ReadExactly(file, records, total);
    const std::string copyPath = std::string(argv[2]) + ".floor-copy";
    if (durable) {
        WriteDurableCopy(copyPath, records, total);
        Floor::ReverseRecords(records, count);
    }
    SeekBehindHeader(file);
    WriteExactly(file, records, total);
    if (durable && ::fdatasync(file) != 0) Fail("fdatasync");
    if (::close(file) != 0) Fail("close");
    if (durable && ::unlink(copyPath.c_str()) != 0) Fail(copyPath.c_str());
    return 0;
}
