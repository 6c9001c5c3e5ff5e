#include "../native.h"

#include "key_press.h"
#include "path_map.h"
#include "process_start.h"

namespace {

// Every program built on the layer links this member (the real-call table names its
// functions); the reference brings the start-up hook in with it.
[[gnu::used]] void (*const startHook)() = Linux::StartProcess;

}  // namespace

namespace Native {

// The Linux layer's console transcodes by itself (console.cpp).
BOOL WINAPI SetConsoleOutputCP(UINT codePage) { return ::SetConsoleOutputCP(codePage); }

int ReadKey() { return Linux::ReadKeyPress(); }

// A word written the Linux way, with '/', becomes the program's backslash path; any other word
// is already one.
std::string FolderWordToPath(const char* word) {
    const std::string text = word;
    if (text.find('/') == std::string::npos) return text;
    return Linux::ProgramPath(text);
}

}  // namespace Native
