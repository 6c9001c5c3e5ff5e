/*
 * SymbolName returns a view into the record itself, valid only while that record stays in place;
 * NameByte checks the position before it reads.
 */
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
