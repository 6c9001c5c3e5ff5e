// Writes the system's own message text for an error code, exactly as the program receives it
// from FormatMessageA, to a file, so that the end-to-end tests can expect the very bytes that
// the running system (Wine, or our Linux layer) puts into a failure text.
//
//   system_text CODE FILE
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "support/platform_texts.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: system_text CODE FILE\n";
        return 2;
    }
    auto code = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    std::ofstream(argv[2], std::ios::binary) << Testing::SystemMessage(code);
    return 0;
}
