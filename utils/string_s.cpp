#include "string_s.h"

#include "checking.h"
#include "platform/sys.h"

namespace Utils::StringS {

std::string UpperA(const std::string& source) {
    std::string copy = source;
    if (!copy.empty()) {
        const std::uint32_t count =
            Checking::GetCountDirect("Utils::StringS::UpperA", static_cast<std::uint32_t>(copy.size()));
        Sys::CharUpperBuffA(copy.data(), count);
    }
    return copy;
}

}  // namespace Utils::StringS
