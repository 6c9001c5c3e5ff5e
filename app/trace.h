// Trace mode's lines. The run makes one sink for its mode and hands it down: the console's in
// trace mode, a silent one in plain mode, so that a step writes its lines without asking which
// mode it is in. The lines of one server folder: which file, its size and record count, the table
// of its instruments as loaded, and one row for every comparison pass of the ordering. Each line
// goes out whole, in code page 1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "symbol_record.h"

class TraceSink {
public:
    virtual ~TraceSink() = default;

    // Whether the lines are shown. What trace mode does besides writing them (reading the records
    // one by one, ordering them by the traced selection) is decided by this, once per file.
    virtual bool Shown() const = 0;
    virtual void Line(std::string_view text) = 0;

    // A heading and the folder it names, in quotes.
    void FolderLines(std::string_view heading, const std::string& folder);

    // filePath is the server folder followed by "\symbols.sel".
    void FolderHeader(const std::string& filePath);
    void FileNotFound(const std::string& filePath);
    // A file the run could not reach, and why (one sentence).
    void FileNotReached(const std::string& filePath, const std::string& reason);

    void FileSize(std::uint32_t size);
    void RecordCount(std::uint32_t count);

    void InstrumentTableHead();
    void InstrumentRow(std::uint32_t index, const SymbolRecord& record);
    void InstrumentTableFoot();

    // One step fills ordered-list slot `step`; each of its passes compares the candidate with the
    // working-list record at `position` from name byte `bytePosition` on.
    void StepHeader();
    void ComparisonRow(std::uint32_t step, const SymbolRecord& candidate, std::uint32_t position,
                       const SymbolRecord& other, std::uint32_t bytePosition);
    void OrderingTableFoot();

    void WrittenSize(std::uint32_t written);
};

// Trace mode: every line to the console (standard output).
class ConsoleTrace final : public TraceSink {
public:
    bool Shown() const override { return true; }
    void Line(std::string_view text) override;
};

// Plain mode: no line goes anywhere.
class SilentTrace final : public TraceSink {
public:
    bool Shown() const override { return false; }
    void Line(std::string_view) override {}
};
