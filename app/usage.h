// How to use the program and its version, asked for by the first word of the command line.
#pragma once

#include <optional>
#include <string>

// The text that the first word asks for: how to use the program for /?, -h or --help, the
// version for --version or -V; nothing for any other word.
std::optional<std::string> RequestedUsageText(int argc, char* argv[]);

// How to use the program, as /?, -h and --help show it.
std::string HelpText();

// Writes the text on standard output, line by line, in code page 1251, which a terminal is told
// first.
void WriteTextLines(const std::string& text);

// Shows the text where the user reads it: on standard output when the program keeps it, else in
// an information box with the given caption. Nothing is searched or written.
void ShowUsageText(const char* caption, const std::string& text);
