// libFuzzer over loading, ordering and the trace. Each input is the content of one symbols.sel:
// it is rewritten in plain mode (one read, the records ordered in place) and in trace mode (the
// selection) and must come out as the oracle says (a stable sorted permutation of its whole
// records, header and remainder as they were, the trace pass by pass). Its records, copied many
// times over with marks, also make a list long enough for the passes of plain mode's key sort,
// which inputs of a few kilobytes never reach. The record functions are then run on every record
// copied alone into memory of exactly its size, where AddressSanitizer sees a read past its end.
//
// Built with clang, which writes the program's texts in UTF-8 rather than code page 1251; the
// checks are of structure and order, which do not depend on the texts' bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/ordering.h"
#include "app/symbol_name.h"
#include "app/trace.h"
#include "support/name_oracle.h"
#include "support/recorder.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/trace_sinks.h"

namespace {

[[noreturn]] void Fail(const std::string& problem) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
}

void CheckAlone(const SymbolRecord& record, const SymbolRecord& neighbour) {
    const auto alone = std::make_unique<SymbolRecord>(record);
    const auto other = std::make_unique<SymbolRecord>(neighbour);
    if (SymbolName(*alone) != Testing::OracleName(record)) Fail("SymbolName differs from the oracle's name");
    const bool before = Testing::OracleKey(record) < Testing::OracleKey(neighbour);
    const bool after = Testing::OracleKey(neighbour) < Testing::OracleKey(record);
    const int order = CompareSymbolNames(*alone, *other);
    if ((order < 0) != before || (order > 0) != after) Fail("CompareSymbolNames differs from the oracle's order");
    const Testing::SystemRecorder quiet;
    Testing::TraceFor(true).InstrumentRow(0, *alone);
    // The first byte, the NUL, the record's last byte and the NUL assumed behind it.
    const auto nul = static_cast<std::uint32_t>(Testing::OracleName(record).size());
    for (const std::uint32_t position : {0u, nul, 127u, 128u}) {
        if (NameByte(*alone, position) != Testing::OracleByte(record, position)) Fail("NameByte differs from the oracle's");
        Testing::TraceFor(true).ComparisonRow(0, *alone, 0, *other, position);
    }
}

// Enough records for several passes of the key sort. Each copy of a record is marked in its last
// byte (which is part of the name of a record without a NUL), and each copy starts at another
// record, so that equal names stand in a new order every time.
constexpr std::size_t kLongList = 600;

void CheckLongList(const SymbolList& records) {
    if (records.empty()) return;
    SymbolList list;
    for (std::size_t copy = 0; list.size() < kLongList; ++copy)
        for (std::size_t index = 0; index < records.size(); ++index) {
            SymbolRecord record = records[(index + copy) % records.size()];
            record.bytes[kSymbolRecordSize - 1] ^= static_cast<char>(copy);
            list.push_back(record);
        }
    const SymbolList expected = Testing::OracleOrder(list);
    SortSymbolRecords(list);
    if (Testing::RecordBytes(list) != Testing::RecordBytes(expected)) Fail("the long list differs from the oracle's order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Testing::TempTree tree;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string problem = Testing::CheckRewrite(tree, "S", bytes);
    if (!problem.empty()) Fail(problem);
    const SymbolList records = Testing::RecordsOf(bytes);
    CheckLongList(records);
    for (std::size_t index = 0; index < records.size(); ++index)
        CheckAlone(records[index], records[(index + 1) % records.size()]);
    return 0;
}
