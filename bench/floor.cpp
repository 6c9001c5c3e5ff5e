// The floor of a rewrite of symbols.sel in place: open the file, read its records one at a time
// behind the header, write them all back in one call, and order nothing. Quovalinder's plain run
// does this much input and output and should cost little more. C library only, so that its start
// is the least a program's start can be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SYMBOLS.SEL\n", argv[0]);
        return 2;
    }
    const int file = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (file < 0) Fail(argv[1]);
    const std::size_t count = RecordCount(file);
    // Left uninitialised: the reads fill every byte. One byte more, so that no records is no failure.
    char* const records = static_cast<char*>(std::malloc(count * kRecordSize + 1));
    if (!records) Fail("malloc");
    SeekBehindHeader(file);
    for (std::size_t i = 0; i < count; ++i)
        if (::read(file, records + i * kRecordSize, kRecordSize) != static_cast<ssize_t>(kRecordSize))
            Fail("read");
    SeekBehindHeader(file);
    const std::size_t total = count * kRecordSize;
    if (::write(file, records, total) != static_cast<ssize_t>(total)) Fail("write");
    if (::close(file) != 0) Fail("close");
    std::free(records);
    return 0;
}
