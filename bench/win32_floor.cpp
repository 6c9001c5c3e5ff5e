// The durable floor of the exe, run under Wine beside it: the steps of bench_floor durable made
// with the Win32 calls the exe makes for them. One read of the records behind the header into
// memory from VirtualAlloc, its pages touched on up to eight threads first from 4 MiB on; the
// records written to a new file beside it, opened with FILE_FLAG_WRITE_THROUGH as the backup is,
// and flushed; the records reversed (each moved once, though not into a correct order); the write
// in place and its flush; the new file removed. It checks nothing, shows no box and loads no
// library beyond the kernel's, so that its start is a console program's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reversed_records.h"

namespace {

constexpr DWORD kHeaderSize = 4;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kSmallestTouched = std::size_t{4} << 20;
constexpr std::size_t kTouchedByOneThread = std::size_t{16} << 20;
constexpr std::size_t kMostThreads = 8;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: error %lu\n", what, GetLastError());
    std::exit(1);
}

struct Stretch {
    char* start;
    std::size_t length;
};

DWORD WINAPI TouchPages(void* argument) {
    const Stretch* stretch = static_cast<const Stretch*>(argument);
    for (std::size_t at = 0; at < stretch->length; at += kPage) stretch->start[at] = 0;
    return 0;
}

void TouchOnThreads(char* start, std::size_t length) {
    const std::size_t threads = std::min(length / kTouchedByOneThread + 1, kMostThreads);
    const std::size_t pages = length / kPage;
    Stretch stretches[kMostThreads];
    HANDLE helpers[kMostThreads];
    for (std::size_t index = 0; index < threads; ++index) {
        const std::size_t first = pages * index / threads;
        stretches[index] = {start + first * kPage, (pages * (index + 1) / threads - first) * kPage};
        if (index > 0 && !(helpers[index] = CreateThread(nullptr, 0, TouchPages, &stretches[index], 0, nullptr)))
            Fail("CreateThread");
    }
    TouchPages(&stretches[0]);
    for (std::size_t index = 1; index < threads; ++index) WaitForSingleObject(helpers[index], INFINITE);
}

char* RecordMemory(std::size_t bytes) {
    const std::size_t length = (bytes / kPage + 1) * kPage;
    char* const memory = static_cast<char*>(VirtualAlloc(nullptr, length, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!memory) Fail("VirtualAlloc");
    if (length >= kSmallestTouched) TouchOnThreads(memory, length);
    return memory;
}

void ReadExactly(HANDLE file, char* into, DWORD bytes) {
    DWORD done = 0;
    if (!ReadFile(file, into, bytes, &done, nullptr) || done != bytes) Fail("ReadFile");
}

void WriteExactly(HANDLE file, const char* from, DWORD bytes) {
    DWORD done = 0;
    if (!WriteFile(file, from, bytes, &done, nullptr) || done != bytes) Fail("WriteFile");
}

void SeekBehindHeader(HANDLE file) {
    if (SetFilePointer(file, kHeaderSize, nullptr, FILE_BEGIN) != kHeaderSize) Fail("SetFilePointer");
}

void Flush(HANDLE file) {
    if (!FlushFileBuffers(file)) Fail("FlushFileBuffers");
}

void WriteDurableCopy(const std::string& path, const char* records, DWORD total) {
    const HANDLE copy = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (copy == INVALID_HANDLE_VALUE) Fail("CreateFileA (copy)");
    WriteExactly(copy, records, total);
    Flush(copy);
    CloseHandle(copy);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::strcmp(argv[1], "durable") != 0) {
        std::fprintf(stderr, "usage: %s durable SYMBOLS.SEL\n", argv[0]);
        return 2;
    }
    const HANDLE file = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("CreateFileA");
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) Fail("GetFileSize");
    const std::size_t count = size < kHeaderSize ? 0 : (size - kHeaderSize) / Floor::kRecordSize;
    const auto total = static_cast<DWORD>(count * Floor::kRecordSize);
    char* const records = RecordMemory(total);
    SeekBehindHeader(file);
    ReadExactly(file, records, total);
    const std::string copyPath = std::string(argv[2]) + ".floor-copy";
    WriteDurableCopy(copyPath, records, total);
    Floor::ReverseRecords(records, count);
    SeekBehindHeader(file);
    WriteExactly(file, records, total);
    Flush(file);
    CloseHandle(file);
    if (!DeleteFileA(copyPath.c_str())) Fail("DeleteFileA");
    return 0;
}
