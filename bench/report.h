// The measured tables, in Markdown, with the targets each row is held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "rounds.h"

namespace Bench {

// A plain run against (a) the floor of its input and output, one read and one write, (a') the
// same with one read per record, (d) the floor of a rewrite that survives a power cut, (b) copying
// the file and (c) a Python sort of the same records.
struct PlainRow {
    std::uint32_t records = 0;
    std::uint64_t fileBytes = 0;
    Timings program;
    Timings floor;
    Timings floorByRecord;
    Timings durableFloor;
    Timings copy;
    Timings python;
};

// A trace run against writing its output one line per write.
struct TraceRow {
    std::uint32_t records = 0;
    std::uint64_t outputBytes = 0;
    std::uint64_t lines = 0;
    Timings program;
    Timings lineWriter;
};

// The exe under Wine against the Win32 floor of a durable rewrite.
struct ExeRow {
    std::uint32_t records = 0;
    std::uint64_t fileBytes = 0;
    Timings exe;
    Timings win32Floor;
};

// Each returns whether every row met its targets.
bool PrintPlainTable(std::ostream& out, const std::vector<PlainRow>& rows);
bool PrintTraceTable(std::ostream& out, const std::vector<TraceRow>& rows);
bool PrintExeTable(std::ostream& out, const std::vector<ExeRow>& rows);

}  // namespace Bench
