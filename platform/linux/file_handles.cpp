#include "file_handles.h"

#include <cstdint>
#include <vector>

#include "errors.h"

namespace Linux {
namespace {

constexpr int kNoFile = -1;

// Indexed by descriptor: a read looks its handle up once per record, so the lookup is a subscript.
// The program opens its files from one thread only.
std::vector<OpenFile>& Table() {
    static std::vector<OpenFile> table;
    return table;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>((static_cast<std::uintptr_t>(descriptor) + 1) * 4);
}

// The table slot a handle stands for; none for a value HandleOf never gives or a closed file.
OpenFile* SlotOf(HANDLE handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value % 4 != 0) return nullptr;
    const std::uintptr_t index = value / 4 - 1;
    std::vector<OpenFile>& table = Table();
    if (index >= table.size() || table[index].descriptor == kNoFile) return nullptr;
    return &table[index];
}

}  // namespace

HANDLE AddFile(const OpenFile& file) {
    std::vector<OpenFile>& table = Table();
    const auto index = static_cast<std::size_t>(file.descriptor);
    if (index >= table.size()) table.resize(index + 1, OpenFile{kNoFile, false, false, false});
    table[index] = file;
    return HandleOf(file.descriptor);
}

std::optional<OpenFile> FindFile(HANDLE handle) {
    const OpenFile* slot = SlotOf(handle);
    if (!slot) return std::nullopt;
    return *slot;
}

std::optional<OpenFile> FileOrInvalidHandle(HANDLE handle) {
    std::optional<OpenFile> file = FindFile(handle);
    if (!file) ::SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

bool StatusOfFile(HANDLE handle, struct stat& status) {
    const std::optional<OpenFile> file = FileOrInvalidHandle(handle);
    if (!file) return false;
    if (::fstat(file->descriptor, &status) == 0) return true;
    SetLastErrorFromErrno();
    return false;
}

std::optional<OpenFile> RemoveFile(HANDLE handle) {
    OpenFile* slot = SlotOf(handle);
    if (!slot) return std::nullopt;
    const OpenFile file = *slot;
    slot->descriptor = kNoFile;
    return file;
}

}  // namespace Linux
