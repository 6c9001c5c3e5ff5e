// Files for setting up and checking the benchmark runs. Everything goes piece by piece: the
// runner must stay small, since the peak memory it reports for a child starts from its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Bench {

// Creates or truncates a file, appends to it, and at Finish waits until it is on the disk, so
// that a timed run after it does not also pay for writing back the set-up.
class SyncedWriter {
public:
    explicit SyncedWriter(const std::string& path);
    SyncedWriter(const SyncedWriter&) = delete;
    SyncedWriter& operator=(const SyncedWriter&) = delete;
    ~SyncedWriter();

    void Append(const void* bytes, std::size_t count);
    // Appends the bytes of the file at path, copied inside the kernel.
    void AppendFile(const std::string& path);
    void Finish();

private:
    std::string path_;
    int descriptor_;
};

// Writes from's bytes over to and waits until they are on the disk.
void CopyFileSynced(const std::string& from, const std::string& to);
bool SameContent(const std::string& first, const std::string& second);
std::uint64_t LineCount(const std::string& path);
std::uint64_t FileSize(const std::string& path);
// Removes path if it is there.
void RemoveIfPresent(const std::string& path);
void MakeFolders(const std::string& path);

}  // namespace Bench
