/*
 * Builds records from names, joins them into the bytes of a whole file and writes that file into a
 * TempTree.
 */
#include "symbol_records.h"

#include <algorithm>

namespace Testing {

SymbolRecord MakeRecord(std::string_view name, std::uint8_t tag) {
    SymbolRecord record{};
    // The pattern fills the whole record before the name goes over its start. At offset 0 tag 1
    // gives 37 and tag 2 gives 74, so records with equal names still differ behind the NUL.
    for (std::size_t offset = 0; offset < kSymbolRecordSize; ++offset)
        record.bytes[offset] = static_cast<char>(tag * 37 + offset);
    const std::size_t length = std::min(name.size(), kSymbolRecordSize);
    std::copy_n(name.data(), length, record.bytes);
    // A name of 128 bytes or more fills the record and leaves no room for a NUL.
    if (length < kSymbolRecordSize) record.bytes[length] = '\0';
    return record;
}

SymbolList MakeRecords(std::initializer_list<std::string_view> names) {
    SymbolList records;
    std::uint8_t tag = 1;
    for (std::string_view name : names) records.push_back(MakeRecord(name, tag++));
    return records;
}

std::string RecordBytes(const SymbolList& records) {
    std::string bytes;
    for (const SymbolRecord& record : records) bytes.append(record.bytes, kSymbolRecordSize);
    return bytes;
}

std::string SymbolFileBytes(const SymbolList& records, std::string_view remainder) {
    // The length is spelled out because the header contains zero bytes, at which the literal would
    // otherwise end. Little-endian 0x0190 is 400.
    std::string bytes("\x90\x01\x00\x00", 4);
    bytes += RecordBytes(records);
    bytes += remainder;
    return bytes;
}

void MakeSymbolFile(const TempTree& tree, const std::string& folder, const std::string& bytes) {
    tree.MakeFolder(folder);
    tree.MakeFile(folder + "\\symbols.sel", bytes);
}

}  // namespace Testing
