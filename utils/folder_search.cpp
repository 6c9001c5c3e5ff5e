/*
 * Closes the search handle at scope exit.
 */
#include "folder_search.h"

#include "platform/sys.h"

namespace Utils {

FolderSearch::~FolderSearch() {
    // A search that never started has nothing to close.
    if (Started()) Sys::FindClose(handle_);
}

}  // namespace Utils
