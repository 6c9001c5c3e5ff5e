#include "file_handles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Linux {
namespace {

std::mutex tableLock;

std::map<HANDLE, OpenFile>& Table() {
    static std::map<HANDLE, OpenFile> table;
    return table;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>((static_cast<std::uintptr_t>(descriptor) + 1) * 4);
}

}  // namespace

HANDLE AddFile(const OpenFile& file) {
    const HANDLE handle = HandleOf(file.descriptor);
    const std::lock_guard<std::mutex> guard(tableLock);
    Table()[handle] = file;
    return handle;
}

std::optional<OpenFile> FindFile(HANDLE handle) {
    const std::lock_guard<std::mutex> guard(tableLock);
    const auto found = Table().find(handle);
    if (found == Table().end()) return std::nullopt;
    return found->second;
}

std::optional<OpenFile> RemoveFile(HANDLE handle) {
    const std::lock_guard<std::mutex> guard(tableLock);
    const auto found = Table().find(handle);
    if (found == Table().end()) return std::nullopt;
    const OpenFile file = found->second;
    Table().erase(found);
    return file;
}

}  // namespace Linux
