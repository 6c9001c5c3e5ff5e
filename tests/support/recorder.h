// Test doubles for the console and the user interface: while a SystemRecorder lives, message
// boxes, key reads and console calls are recorded instead of reaching the system, and standard
// output (std::cout) is captured byte for byte.
#pragma once

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/sys.h"

namespace Testing {

struct Box {
    std::string text;
    std::string caption;
    unsigned style;
    bool operator==(const Box&) const = default;
};

// A box as a failed expectation shows it: its caption, style and text, not its bytes.
void PrintTo(const Box& box, std::ostream* out);

struct SystemRecord {
    std::vector<Box> boxes;
    int keyReads = 0;
    int freeConsoles = 0;
    std::vector<std::string> titles;
    std::vector<unsigned> codePages;
    std::vector<std::string> windowSearches;  // "class|title"
    int topmostCalls = 0;
};

class SystemRecorder {
public:
    SystemRecorder();
    ~SystemRecorder();
    SystemRecorder(const SystemRecorder&) = delete;
    SystemRecorder& operator=(const SystemRecorder&) = delete;

    const SystemRecord& Record() const;
    // Everything written to std::cout since construction.
    std::string Output() const;

private:
    Sys::Calls saved_;
    std::ostringstream output_;
    std::streambuf* savedOutput_;
};

}  // namespace Testing
