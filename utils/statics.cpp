// All of the library's statics live in this one file, so that they are constructed in the order
// written here whatever order the linker gives the files: the global lock's pointer is constant
// initialised, before any of them, and SharedFile's construction is the first GetGlobalLock.
#include "statics.h"

namespace Utils {
namespace {

// Never deleted: smart pointers destroyed after main still enter it.
Sync::CriticalSection* globalLock = nullptr;

}  // namespace

// The program starts with one thread and makes the first call from SharedFile's construction
// below, before main, so the creation needs no guard of its own. A failed creation there throws
// out of static initialisation, which ends the process through std::terminate before main.
Sync::CriticalSection& GetGlobalLock() { return Sync::CreateOnce(globalLock); }

namespace Statics {

Pointer<FileHdd> SharedFile;
Sync::CriticalSection SharedFileSection;
SharedFiles FilesByPath;
SharedFiles FilesByName;

}  // namespace Statics
}  // namespace Utils
