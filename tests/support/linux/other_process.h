// Another program holding a file open, for tests of the share modes between processes.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/share_cases.h"

namespace Testing {

// Holds a file open from a child process of its own while it lives, as another program would.
class OpenInAnotherProcess {
public:
    OpenInAnotherProcess(const std::string& path, const Testing::ShareOpen& open);
    ~OpenInAnotherProcess();
    OpenInAnotherProcess(const OpenInAnotherProcess&) = delete;
    OpenInAnotherProcess& operator=(const OpenInAnotherProcess&) = delete;

    bool Opened() const { return opened_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

}  // namespace Testing
