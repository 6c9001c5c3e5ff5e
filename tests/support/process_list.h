// A test double for the system's processes: while a ProcessList lives, the process calls of the
// call table list exactly its processes and give their program paths, whatever else runs on the
// machine. The wrappers still count every call and inject the faults armed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sys.h"

namespace Testing {

struct ListedProcess {
    std::string name;        // as the snapshot shows it
    std::string imagePath;   // as QueryFullProcessImageNameA gives it
    bool opens = true;       // false: OpenProcess is refused, as for another user's service
};

class ProcessList {
public:
    explicit ProcessList(std::vector<ListedProcess> processes);
    ~ProcessList();
    ProcessList(const ProcessList&) = delete;
    ProcessList& operator=(const ProcessList&) = delete;

    // The handles the list gives out: its snapshot's, and that of the process at an index.
    static HANDLE Snapshot();
    static HANDLE Process(std::size_t index);
    // The processes opened since the list was made.
    static std::size_t Opened();

private:
    Sys::Calls saved_;
};

}  // namespace Testing
