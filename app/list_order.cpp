#include "list_order.h"

#include <algorithm>

#include "platform/sys.h"
#include "symbol_name.h"
#include "symbol_record.h"
#include "utils/file_hdd.h"
#include "utils/paths.h"

namespace {

// Only to read, sharing reading and writing: a run that opens the file meanwhile to sort it, or
// the terminal, is not refused.
void OpenOnlyToRead(Utils::FileHdd& file, const std::string& path) {
    file.Init(path, nullptr, true);
    file.DesiredAccess = GENERIC_READ;
    file.ShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
}

// A stable sort leaves a list as it is exactly when no name stands before a smaller one.
bool InNameOrder(const SymbolList& records) {
    return std::is_sorted(records.begin(), records.end(),
                          [](const SymbolRecord& a, const SymbolRecord& b) { return CompareSymbolNames(a, b) < 0; });
}

}  // namespace

std::optional<ListOrder> ReadListOrder(const std::string& folder, TraceSink& trace, UnreachedServers& unreached) {
    const std::string path = folder + "\\symbols.sel";
    trace.FolderHeader(path);
    const Utils::PathKind kind = Utils::GetPathKind(path);
    // The search's error, read before anything else can change it.
    const DWORD searchError = Sys::GetLastError();
    if (kind != Utils::PathKind::File) {
        if (std::optional<UnreachedServer> missed = PassOverFolderWithoutFile(folder, path, kind, searchError, trace))
            unreached.push_back(std::move(*missed));
        return std::nullopt;
    }
    Utils::FileHdd file;
    OpenOnlyToRead(file, path);
    const std::uint32_t size = file.Size32();
    trace.FileSize(size);
    const std::uint32_t count =
        size < kSymbolFileHeaderSize ? 0 : (size - kSymbolFileHeaderSize) / static_cast<std::uint32_t>(kSymbolRecordSize);
    trace.RecordCount(count);
    SymbolList records(count);
    file.SetPointer(static_cast<std::int32_t>(kSymbolFileHeaderSize), FILE_BEGIN);
    if (count > 0) file.Read(records.data(), static_cast<std::uint32_t>(records.size() * kSymbolRecordSize));
    return ListOrder{count, InNameOrder(records)};
}
