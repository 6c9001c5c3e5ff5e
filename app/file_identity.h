// What the run knows of the symbols.sel it opened: which file its handle really leads to, what
// that file was when it was opened, and the records read from it. The one write of the file goes
// only to a file whose one name is symbols.sel, and only while it is still the file that was read.
#pragma once

#include <cstdint>
#include <string>

#include "symbol_record.h"
#include "utils/file_hdd.h"

struct FileIdentity {
    std::uint32_t volume = 0;  // the volume serial number and the file's index on it
    std::uint64_t index = 0;
    std::uint32_t links = 0;
    bool nameSurrogate = false;  // a reparse point leading to another file, such as a mount point
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;  // in the system's 100 ns steps
    std::uint64_t changeTime = 0;     // of the data or the file's status; touch cannot set it back
    std::uint64_t recordBytes = 0;    // the records read, from behind the header, and their digest
    std::uint64_t recordsDigest = 0;
    // Where the file really is, as paths are written (no \\?\): the path it was opened by, or for
    // a link to another terminal's symbols.sel, that file's own path.
    std::string finalPath;
    bool operator==(const FileIdentity&) const = default;
};

// The final path of what the handle opened by path leads to, as the system gives it, in one call;
// a failure is thrown as the text of the function named.
std::string FinalPathByHandle(HANDLE handle, const std::string& path, const char* function);
// A final path as the system gives it (\\?\C:\..., \\?\UNC\...) as paths are written elsewhere.
std::string ShownFinalPath(const std::string& finalPath);

// Right after the open: refuses a symbols.sel that is a link to a file of another name or a
// mount point, a file that has other names too (hard links), and a file of 4 GiB or more, whose
// size the records are counted from cannot hold; notes what the open file is. Throws the refusal
// or the failed call's text. Called once the size the records are counted from is read. What
// another program does between the two is read as it then stands (bytes added stay behind the
// records read; a file cut short fails at its first short read); only what it does later is
// refused.
FileIdentity IdentifyOpenedFile(const Utils::FileHdd& file);

// Once the records are read: the identity with the records as they were read.
FileIdentity WithRecordsRead(const FileIdentity& opened, const SymbolList& records);

// Right before the write: refuses the file when another program has changed it since it was
// identified, or its path leads to another file now, or it has no name any more; the records are
// read again for it. Throws the refusal or the failed call's text.
void RefuseChangedFile(Utils::FileHdd& file, const FileIdentity& read);

// Right after the write, when the journal went without this run: refuses the file, with the same
// box, unless its records read again are those of digest. Throws the refusal or the failed call's
// text.
void RefuseOtherRecords(Utils::FileHdd& file, std::uint64_t recordBytes, std::uint64_t digest);
