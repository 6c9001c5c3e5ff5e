#include "file_times.h"

namespace Linux {

FILETIME FileTimeOf(const timespec& time) {
    // The Unix epoch is 11644473600 s after 1601-01-01.
    constexpr std::int64_t epochDifference = 11644473600;
    const std::int64_t steps = (time.tv_sec + epochDifference) * 10000000 + time.tv_nsec / 100;
    const auto value = static_cast<std::uint64_t>(steps);
    return {LowPart(value), HighPart(value)};
}

}  // namespace Linux
