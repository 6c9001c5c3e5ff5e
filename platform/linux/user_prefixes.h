// The Wine prefixes of this user, where the program looks for every terminal (--all): the prefix
// WINEPREFIX names, ~/.wine, and the folders in which the prefix managers keep one prefix a
// sub-folder. No search of the whole disk: a terminal in a prefix elsewhere is sorted by starting
// in its own folder.
#pragma once

#include <string>
#include <vector>

namespace Linux {

struct PrefixSearch {
    // Where prefixes were looked for, as file system paths; "/*" ends a folder whose every
    // sub-folder may be one.
    std::vector<std::string> places;
    // The folders that hold drive_c, each once, in the order of the places, each place's by name.
    std::vector<std::string> prefixes;
    // A place or a prefix's drive_c that could not be read, and errno.
    struct Unread {
        std::string folder;
        int error;
    };
    std::vector<Unread> unread;
};

PrefixSearch FindUserPrefixes();

}  // namespace Linux
