#include "../native.h"

#include <conio.h>

namespace Native {

int ReadKey() { return _getch(); }

std::string FolderWordToPath(const char* word) { return word; }

}  // namespace Native
