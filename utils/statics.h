// The library's objects with static storage: for its shareable class an empty smart pointer with
// a critical section of its own, and two ordered maps of shared files. They are constructed before
// main, in this order, and destroyed after it in the reverse order; the program leaves them empty
// and never enters the section.
#pragma once

#include <map>
#include <string>

#include "file_hdd.h"
#include "pointer.h"
#include "sync.h"

namespace Utils::Statics {

using SharedFiles = std::map<std::string, Pointer<FileHdd>>;

extern Pointer<FileHdd> SharedFile;
extern Sync::CriticalSection SharedFileSection;
extern SharedFiles FilesByPath;
extern SharedFiles FilesByName;

}  // namespace Utils::Statics
