// What the layer sets up in the process before any code of the program runs.
#pragma once

namespace Linux {

// The start-up hook, run by the C runtime before the program's static objects are made. It
// lives in a library member that nothing else calls, so a member that every program links
// names it (native.cpp) to bring it in.
void StartProcess();

// A write to a pipe whose reader has gone fails (EPIPE) instead of ending the process, as such
// a write fails quietly on Windows: the run goes on to its end.
void IgnoreBrokenPipes();

}  // namespace Linux
