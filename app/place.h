// A file or folder, known by a path and by what the system says it is: the volume's serial number
// and the file index there (on Linux the device and the inode). One folder has many paths: C:\ and
// Z:\...\drive_c\ under Wine, a subst drive, a junction, a short (8.3) name, another letter case;
// its identity is one.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/win32.h"

class Place {
public:
    explicit Place(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const noexcept { return path_; }

    // Whether both paths lead to one file or folder: the same text as Windows compares it, or
    // else the same identity. Where either cannot be opened, the text alone decides. The identity
    // is asked of the system at the first comparison that needs it, once.
    bool IsSameAs(const Place& other) const;

private:
    struct Identity {
        DWORD volume;
        DWORD indexHigh;
        DWORD indexLow;
        bool operator==(const Identity&) const = default;
    };

    const std::optional<Identity>& KnownIdentity() const;

    std::string path_;
    mutable std::optional<std::optional<Identity>> identity_;  // unset until asked
};
