// What the run knows of the symbols.sel it opened: which file its handle really leads to, and the
// size and last-write time that file had when it was opened. The one write of the file goes only
// to a file named symbols.sel, and only while it is still the file that was read.
#pragma once

#include <cstdint>

#include "utils/file_hdd.h"

struct FileIdentity {
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;  // in the system's 100 ns steps
    bool operator==(const FileIdentity&) const = default;
};

// Right after the open: refuses a symbols.sel that is a link to a file of another name, and notes
// the size and last-write time of the open file. Throws the refusal or the failed call's text.
// Called once the size the records are counted from is read. What another program does between
// the two is read as it then stands (bytes added stay behind the records read; a file cut short
// fails at its first short read); only what it does later is refused.
FileIdentity IdentifyOpenedFile(const Utils::FileHdd& file);

// Right before the write: refuses the file when another program has changed it since it was
// identified. Throws the refusal or the failed call's text.
void RefuseChangedFile(const Utils::FileHdd& file, const FileIdentity& opened);
