#include "console.h"

#include <iostream>
#include <string>

namespace Utils::Console {

void WriteLine(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
}

}  // namespace Utils::Console
