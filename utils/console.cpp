#include "console.h"

#include <iostream>
#include <string>

namespace Utils::Console {

// A trace writes hundreds of thousands of lines, so one line's memory serves them all.
void WriteLine(std::string_view line) {
    static std::string text;
    text.assign(line);
    text.push_back('\n');
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
}

}  // namespace Utils::Console
