// Pairs of opens of one file and whether Windows lets the second in beside the first, by its
// share rules: refused (error 32) when the second's access meets a sharing the first leaves out,
// or the second's sharing leaves out an access the first has.
#pragma once

#include <vector>

#include "platform/sys.h"

namespace Testing {

struct ShareOpen {
    DWORD access;
    DWORD share;
};

struct ShareCase {
    const char* what;
    ShareOpen first;
    ShareOpen second;
    bool opens;
};

const std::vector<ShareCase>& ShareCases();

// Opens path for this access and sharing; INVALID_HANDLE_VALUE with the last error on failure.
HANDLE OpenShared(const std::string& path, const ShareOpen& open);

}  // namespace Testing
