/*
 * Works out names, keys and order in the plainest way, as a reference for the program's own
 * sorting. OracleOrder gives the sorted result, and OracleSelection reaches an order pass by pass,
 * reporting each comparison.
 */
#include "name_oracle.h"

#include <algorithm>

namespace Testing {
namespace {

signed char ByteValue(const SymbolRecord& record, std::uint32_t position) {
    return static_cast<signed char>(OracleByte(record, position));
}

}  // namespace

char OracleByte(const SymbolRecord& record, std::uint32_t position) {
    return position < kSymbolRecordSize ? record.bytes[position] : '\0';
}

std::string_view OracleName(const SymbolRecord& record) {
    const std::string_view bytes(record.bytes, kSymbolRecordSize);
    return bytes.substr(0, bytes.find('\0'));
}

// Bytes compare as signed, and the closing 0 takes part. "A" sorts before "AB" because 0 < 66, but
// after "A" followed by byte 0x80, which counts as -128.
std::vector<signed char> OracleKey(const SymbolRecord& record) {
    const std::string_view name = OracleName(record);
    std::vector<signed char> key(name.begin(), name.end());
    key.push_back(0);
    return key;
}

SymbolList OracleOrder(const SymbolList& records) {
    SymbolList sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SymbolRecord& a, const SymbolRecord& b) {
        return OracleKey(a) < OracleKey(b);
    });
    return sorted;
}

// Each step copies the first record left as its candidate, walks the others byte position by byte
// position, takes any record whose byte is smaller where the two first differ, and at the end
// removes the record its candidate came from.
SymbolList OracleSelection(SymbolList working, const std::function<void(std::uint32_t step)>& onStep,
                           const std::function<void(const SelectionPass&)>& onPass) {
    SymbolList chosen;
    const auto count = static_cast<std::uint32_t>(working.size());
    for (std::uint32_t step = 0; step < count; ++step) {
        onStep(step);
        SymbolRecord candidate = working[0];
        std::uint32_t from = 0;
        std::uint32_t position = 0;
        std::uint32_t bytePosition = 0;
        while (position < working.size()) {
            const SymbolRecord& other = working[position];
            onPass({step, candidate, position, other, bytePosition});
            // Equal names never replace the candidate, so the earlier record wins and the order
            // stays stable.
            if (OracleName(candidate) == OracleName(other)) {
                ++position;
                bytePosition = 0;
                continue;
            }
            if (ByteValue(candidate, bytePosition) > ByteValue(other, bytePosition)) {
                candidate = other;
                from = position;
            }
            // After a takeover the bytes are equal, so the same position gets one more pass, now
            // with equal names. With candidate "B" and other "A", byte 0 is reported, then byte 1,
            // and only then does the walk move on.
            if (ByteValue(candidate, bytePosition) == ByteValue(other, bytePosition)) {
                ++bytePosition;
            } else {
                ++position;
                bytePosition = 0;
            }
        }
        chosen.push_back(candidate);
        // Erasing keeps the remaining records in order, which stability among equal names depends
        // on.
        working.erase(working.begin() + from);
    }
    return chosen;
}

}  // namespace Testing
