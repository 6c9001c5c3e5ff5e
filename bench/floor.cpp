// The floors of a rewrite of symbols.sel in place: open the file, read its records behind the
// header, write them all back in one call, and order nothing. "whole" reads all records with one
// read, the least input and output a rewrite can do; "by-record" reads them one read at a time,
// as trace mode does. C library only, so that its start is the least a program's start can be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr off_t kHeaderSize = 4;
constexpr std::size_t kRecordSize = 128;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

std::size_t RecordCount(int file) {
    struct stat status {};
    if (::fstat(file, &status) != 0) Fail("fstat");
    if (status.st_size < kHeaderSize) return 0;
    return static_cast<std::size_t>(status.st_size - kHeaderSize) / kRecordSize;
}

void SeekBehindHeader(int file) {
    if (::lseek(file, kHeaderSize, SEEK_SET) != kHeaderSize) Fail("lseek");
}

void ReadExactly(int file, char* into, std::size_t bytes) {
    if (::read(file, into, bytes) != static_cast<ssize_t>(bytes)) Fail("read");
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool whole = argc == 3 && std::strcmp(argv[1], "whole") == 0;
    if (argc != 3 || (!whole && std::strcmp(argv[1], "by-record") != 0)) {
        std::fprintf(stderr, "usage: %s whole|by-record SYMBOLS.SEL\n", argv[0]);
        return 2;
    }
    const int file = ::open(argv[2], O_RDWR | O_CLOEXEC);
    if (file < 0) Fail(argv[2]);
    const std::size_t count = RecordCount(file);
    const std::size_t total = count * kRecordSize;
    // Left uninitialised: the reads fill every byte. One byte more, so that no records is no failure.
    char* const records = static_cast<char*>(std::malloc(total + 1));
    if (!records) Fail("malloc");
    SeekBehindHeader(file);
    if (whole)
        ReadExactly(file, records, total);
    else
        for (std::size_t i = 0; i < count; ++i) ReadExactly(file, records + i * kRecordSize, kRecordSize);
    SeekBehindHeader(file);
    if (::write(file, records, total) != static_cast<ssize_t>(total)) Fail("write");
    if (::close(file) != 0) Fail("close");
    std::free(records);
    return 0;
}
