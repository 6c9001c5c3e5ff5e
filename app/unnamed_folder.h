// The current folder as the start folder, refused with its own box when Windows gives it no name
// the program can use.
#pragma once

#include <string>

// The current folder (Utils::GetCurrentFolder). When the system has no name for it in its code
// page for programs without Unicode (a name on the way holds letters the code page lacks, and the
// volume keeps no short names), throws, as char*, the text that says so.
std::string CurrentFolderOrRefusal();
