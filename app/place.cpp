#include "place.h"

#include "platform/sys.h"
#include "program_paths.h"
#include "system_handle.h"

bool Place::IsSameAs(const Place& other) const {
    if (SamePath(path_, other.path_)) return true;
    const std::optional<Identity>& mine = KnownIdentity();
    if (!mine) return false;
    const std::optional<Identity>& theirs = other.KnownIdentity();
    return theirs && *mine == *theirs;
}

// Opened for no access and sharing everything, so that no other program's open is refused
// meanwhile, not even a running terminal.exe's; FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
// A file index of 0 tells nothing: some network file systems give it to every file.
const std::optional<Place::Identity>& Place::KnownIdentity() const {
    if (identity_) return *identity_;
    identity_.emplace();
    const SystemHandle opened(Sys::CreateFileA(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!opened.Opened() || !Sys::GetFileInformationByHandle(opened.Get(), &information)) return *identity_;
    if (information.nFileIndexHigh != 0 || information.nFileIndexLow != 0)
        *identity_ = Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return *identity_;
}
