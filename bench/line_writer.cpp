// The floor of a trace: writes the bytes of a file to standard output one line at a time, each
// line in one write, as a trace that shows every line the moment it is made must at least do.
// C library only, like the input/output floor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void WriteAll(const char* bytes, std::size_t count) {
    if (::write(STDOUT_FILENO, bytes, count) != static_cast<ssize_t>(count)) Fail("write");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0) Fail(argv[1]);
    struct stat status {};
    if (::fstat(file, &status) != 0) Fail("fstat");
    const auto size = static_cast<std::size_t>(status.st_size);
    char* const text = static_cast<char*>(std::malloc(size + 1));  // + 1: an empty file is no failure
    if (!text) Fail("malloc");
    if (::read(file, text, size) != static_cast<ssize_t>(size)) Fail("read");
    const char* line = text;
    const char* const end = line + size;
    while (line < end) {
        const void* feed = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        const char* next = feed ? static_cast<const char*>(feed) + 1 : end;
        WriteAll(line, static_cast<std::size_t>(next - line));
        line = next;
    }
    std::free(text);
    return 0;
}
