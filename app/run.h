// The whole run of the program, from its command line to its exit status.
#pragma once

// Word 1 is the mode word (trace mode when, upper-cased, it begins with "DEBUG"), word 2 the
// folder to start from; further words are ignored. A lone word that is the absolute path of a
// folder (one dropped onto the program) is the folder to start from, in plain mode; a first word
// asking for help or the version shows that and nothing else. Every failure of the run is shown
// in an error box; the result is then the system's status for it (sys.h), else 0.
int RunProgram(int argc, char* argv[]);
