// The whole run of the program, from its command line to its exit status.
#pragma once

// Word 1 is the mode word (trace mode when, upper-cased, it begins with "DEBUG"), word 2 the
// folder to start from; further words are ignored. Every failure of the run is shown in an
// error box; the result is 0 whenever the run reaches its end.
int RunProgram(int argc, char* argv[]);
