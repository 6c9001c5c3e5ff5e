// What the layer sets up in the process before any code of the program runs, and before
// anything is opened.
#pragma once

#include <signal.h>

namespace Linux {

// The signals by which a user or the system ends a program: the terminal going away, Ctrl+C,
// Ctrl+\ and kill. A key wait puts the terminal back before they end the program; a write holds
// them back, with every other signal that can be held, until it is done.
inline constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The start-up hook, run by the C runtime before the program's static objects are made. It
// lives in a library member that nothing else calls, so a member that every program links
// names it (native.cpp) to bring it in.
void StartProcess();

// A program started with a standard stream closed ("2>&-", as cron, a service manager or a
// launcher may do) would give that descriptor to the next file it opens, and whatever it then
// writes as that stream (a box, the trace) would land in the file. Each of descriptors 0, 1
// and 2 that is not open gets /dev/null instead.
void OpenMissingStandardStreams() noexcept;

// A write to a pipe whose reader has gone fails (EPIPE) instead of ending the process, as such
// a write fails quietly on Windows: the run goes on to its end.
void IgnoreBrokenPipes();

}  // namespace Linux
