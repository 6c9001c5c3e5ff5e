// A key press read from the terminal on standard input, as the Windows console gives one.
#pragma once

namespace Linux {

// Waits for one key press and returns its first byte, or -1 at the end of the input. On a
// terminal a key press is everything the key sends: one UTF-8 character, or one escape sequence
// (arrow and function keys), read without echo and without waiting for a line end; the
// terminal's settings are put back afterwards, and also when a signal ends the program during
// the wait. Input that is no terminal (a pipe, a file) gives one byte.
int ReadKeyPress();

}  // namespace Linux
