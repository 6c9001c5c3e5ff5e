#include "string_s.h"

#include "checking.h"
#include "platform/sys.h"

namespace Utils::StringS {

std::string UpperA(const std::string& source) {
    std::string copy = source;
    if (!copy.empty()) {
        // The program's contract: the check runs, though a text that is not empty never fails it.
        const std::uint32_t count =
            Checking::GetCountDirect("Utils::StringS::UpperA", static_cast<std::uint32_t>(copy.size()));
        Sys::CharUpperBuffA(copy.data(), count);
    }
    return copy;
}

}  // namespace Utils::StringS
