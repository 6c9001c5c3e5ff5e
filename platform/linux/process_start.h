// What every Linux program of ours sees to before main, and before anything is opened.
#pragma once

namespace Linux {

// A program started with a standard stream closed ("2>&-", as cron, a service manager or a
// launcher may do) would give that descriptor to the next file it opens, and whatever it then
// writes as that stream (a box, the trace) would land in the file. Each of descriptors 0, 1
// and 2 that is not open gets /dev/null instead.
void OpenMissingStandardStreams() noexcept;

}  // namespace Linux
