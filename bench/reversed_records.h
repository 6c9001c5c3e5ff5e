// The floors' stand-in for an ordering in place: every record moved once, as the program's moves
// along its cycles move them, into the reverse of the file's order (not a correct one).
#pragma once

#include <cstddef>
#include <cstring>

namespace Floor {

constexpr std::size_t kRecordSize = 128;

inline void ReverseRecords(char* records, std::size_t count) {
    char spare[kRecordSize];
    for (std::size_t low = 0, high = count; low + 1 < high; ++low, --high) {
        std::memcpy(spare, records + low * kRecordSize, kRecordSize);
        std::memcpy(records + low * kRecordSize, records + (high - 1) * kRecordSize, kRecordSize);
        std::memcpy(records + (high - 1) * kRecordSize, spare, kRecordSize);
    }
}

}  // namespace Floor
