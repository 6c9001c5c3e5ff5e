// Unsorted symbols.sel records, any number of them, with instrument names of the kinds brokers use, for
// the benchmarks. The same count and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "app/symbol_record.h"

namespace Bench {

constexpr std::uint64_t kDefaultSeed = 400;

// The file's version-400 header, in front of the records.
constexpr char kSymbolFileHeader[4] = {'\x90', '\x01', '\x00', '\x00'};

// Records in random order: forex pairs with and without broker suffixes, share CFDs, indices,
// metals, futures, crypto and a few Cyrillic names (code page 1251, which sort below everything
// else). The bytes after each name are random, as a terminal's own fields look.
class RecordMaker {
public:
    explicit RecordMaker(std::uint64_t seed = kDefaultSeed);
    RecordMaker(const RecordMaker&) = delete;
    RecordMaker& operator=(const RecordMaker&) = delete;
    ~RecordMaker();

    SymbolRecord Next();

private:
    class Names;
    std::unique_ptr<Names> names_;
};

// The first count records of RecordMaker(seed).
SymbolList MakeUnsortedRecords(std::uint32_t count, std::uint64_t seed = kDefaultSeed);

}  // namespace Bench
