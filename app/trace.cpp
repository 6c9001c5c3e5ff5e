#include "trace.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "symbol_name.h"
#include "utils/console.h"

namespace {

constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kNameWidth = 12;

constexpr char kFolderSeparator[] =
    "===============================================================================================================";
static_assert(sizeof kFolderSeparator - 1 == 111);

constexpr char kInstrumentRule[] = "+---+------------+";
constexpr char kOrderingRule[] = "+---+------------+---+---+------------+---+---+";

// A table row: "|" before every cell and after the last, each cell right-aligned in its column; a
// value wider than its column widens the row rather than being cut. A long trace writes hundreds
// of thousands of rows, so every row is built in one buffer that all of them share: a row is begun,
// filled and written before the next one is begun, and is never kept or copied.
class SharedBufferRow {
public:
    SharedBufferRow() { text_.assign(1, '|'); }
    SharedBufferRow(const SharedBufferRow&) = delete;
    SharedBufferRow& operator=(const SharedBufferRow&) = delete;

    SharedBufferRow& Cell(std::string_view text, std::size_t width) {
        if (text.size() < width) text_.append(width - text.size(), ' ');
        text_.append(text);
        text_.push_back('|');
        return *this;
    }
    SharedBufferRow& Number(std::uint32_t value) {
        char digits[std::numeric_limits<std::uint32_t>::digits10 + 1];
        const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        return Cell({digits, static_cast<std::size_t>(end - digits)}, kNumberWidth);
    }
    SharedBufferRow& Name(const SymbolRecord& record) { return Cell(SymbolName(record), kNameWidth); }
    // The raw byte, whatever it is: the NUL that ends a name shows as the byte 0x00.
    SharedBufferRow& Byte(const SymbolRecord& record, std::uint32_t bytePosition) {
        const char byte = NameByte(record, bytePosition);
        return Cell({&byte, 1}, kNumberWidth);
    }

    void WriteTo(TraceSink& trace) const { trace.Line(text_); }

private:
    static inline std::string text_;  // shared by every row
};

}  // namespace

void TraceSink::FolderHeader(const std::string& filePath) {
    Line("");
    Line(kFolderSeparator);
    Line("Текущий файл:");
    Line(filePath);
}

void TraceSink::FileNotFound(const std::string& filePath) {
    Line("");
    Line("Файл не найден по пути:");
    Line("\"" + filePath + "\"");
    Line("");
    Line("");
}

void TraceSink::FileNotReached(const std::string& filePath, const std::string& reason) {
    Line("");
    Line("Файл недоступен по пути:");
    Line("\"" + filePath + "\"");
    Line(reason);
    Line("");
    Line("");
}

void TraceSink::FileSize(std::uint32_t size) {
    Line("Размер файла \"symbols.sel\": " + std::to_string(size) + " байт.");
}

// The program's contract: "инструментов" whatever the number.
void TraceSink::RecordCount(std::uint32_t count) {
    Line("В файле \"symbols.sel\" зарегистрировано " + std::to_string(count) + " инструментов.");
}

void TraceSink::InstrumentTableHead() {
    Line("+----------------+");
    Line("|  ИНСТРУМЕНТЫ   |");
    Line(kInstrumentRule);
    Line("| № |   TOOLS    |");
    Line(kInstrumentRule);
}

void TraceSink::InstrumentRow(std::uint32_t index, const SymbolRecord& record) {
    SharedBufferRow().Number(index).Name(record).WriteTo(*this);
}

void TraceSink::InstrumentTableFoot() {
    Line(kInstrumentRule);
    Line("");
}

void TraceSink::StepHeader() {
    Line("+---------------------------------------------+");
    Line("|           СОРТИРОВКА ИНСТРУМЕНТОВ           |");
    Line(kOrderingRule);
    Line("| № |    NEW     |smb| № |    OLD     |smb|Ltr|");
    Line(kOrderingRule);
}

void TraceSink::ComparisonRow(std::uint32_t step, const SymbolRecord& candidate, std::uint32_t position,
                   const SymbolRecord& other, std::uint32_t bytePosition) {
    SharedBufferRow()
        .Number(step)
        .Name(candidate)
        .Byte(candidate, bytePosition)
        .Number(position)
        .Name(other)
        .Byte(other, bytePosition)
        .Number(bytePosition)
        .WriteTo(*this);
}

void TraceSink::OrderingTableFoot() {
    Line(kOrderingRule);
    Line("");
}

void TraceSink::WrittenSize(std::uint32_t written) {
    Line("Файл \"symbols.sel\" записан с размером " + std::to_string(written) + " байт.");
}

void TraceSink::FolderLines(std::string_view heading, const std::string& folder) {
    Line(heading);
    Line("\"" + folder + "\"");
}

void ConsoleTrace::Line(std::string_view text) { Utils::Console::WriteLine(text); }
