#include "symbol_name.h"

#include <cstring>

std::string_view SymbolName(const SymbolRecord& record) {
    const void* end = std::memchr(record.bytes, '\0', kSymbolRecordSize);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - record.bytes) : kSymbolRecordSize;
    return {record.bytes, length};
}

char NameByte(const SymbolRecord& record, std::uint32_t position) {
    return position < kSymbolRecordSize ? record.bytes[position] : '\0';
}

int NameByteValue(char byte) { return static_cast<signed char>(byte); }

int CompareSymbolNames(const SymbolRecord& a, const SymbolRecord& b) {
    for (std::uint32_t position = 0; position < kSymbolRecordSize; ++position) {
        const int left = NameByteValue(NameByte(a, position));
        const int right = NameByteValue(NameByte(b, position));
        if (left != right) return left < right ? -1 : 1;
        if (left == 0) return 0;
    }
    return 0;
}
