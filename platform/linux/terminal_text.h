// What a terminal is sent of the program's text. Its code page 1251 bytes become UTF-8, and a
// control byte (below 0x20 and 0x7F) is shown, never obeyed: instrument and folder names come
// from files and folders anyone may have made, and a terminal obeys escape sequences, carriage
// returns and bells as commands.
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// The UTF-8 text for a terminal. A line end (LF, or CR LF as Windows texts have it) stays a line
// end; every other control byte shows as its symbol from Unicode's Control Pictures (0x1B as
// U+241B, 0x7F as U+2421), a single character, so that table columns stay aligned.
std::string ForTerminal(std::string_view cp1251);

}  // namespace Linux
