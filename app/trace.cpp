#include "trace.h"

#include <initializer_list>
#include <string_view>

#include "symbol_name.h"
#include "utils/console.h"

namespace Trace {
namespace {

constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kNameWidth = 12;

constexpr char kFolderSeparator[] =
    "===============================================================================================================";
static_assert(sizeof kFolderSeparator - 1 == 111);

constexpr char kInstrumentRule[] = "+---+------------+";
constexpr char kOrderingRule[] = "+---+------------+---+---+------------+---+---+";

void Line(std::string_view text) { Utils::Console::WriteLine(text); }

// A value wider than its column widens the row rather than being cut.
std::string RightAligned(std::string_view text, std::size_t width) {
    std::string cell(text.size() < width ? width - text.size() : 0, ' ');
    cell.append(text);
    return cell;
}

std::string NumberCell(std::uint32_t value) { return RightAligned(std::to_string(value), kNumberWidth); }

std::string NameCell(const SymbolRecord& record) { return RightAligned(SymbolName(record), kNameWidth); }

// The raw byte, whatever it is: the NUL that ends a name shows as the byte 0x00.
std::string ByteCell(const SymbolRecord& record, std::uint32_t bytePosition) {
    return RightAligned(std::string(1, NameByte(record, bytePosition)), kNumberWidth);
}

// "|" before every cell and after the last.
std::string TableRow(std::initializer_list<std::string> cells) {
    std::string row = "|";
    for (const std::string& cell : cells) {
        row += cell;
        row += '|';
    }
    return row;
}

}  // namespace

void FolderHeader(const std::string& filePath) {
    Line("");
    Line(kFolderSeparator);
    Line("Текущий файл:");
    Line(filePath);
}

void FileNotFound(const std::string& filePath) {
    Line("");
    Line("Файл не найден по пути:");
    Line("\"" + filePath + "\"");
    Line("");
    Line("");
}

void FileSize(std::uint32_t size) {
    Line("Размер файла \"symbols.sel\": " + std::to_string(size) + " байт.");
}

void RecordCount(std::uint32_t count) {
    Line("В файле \"symbols.sel\" зарегистрировано " + std::to_string(count) + " инструментов.");
}

void InstrumentTableHead() {
    Line("+----------------+");
    Line("|  ИНСТРУМЕНТЫ   |");
    Line(kInstrumentRule);
    Line("| № |   TOOLS    |");
    Line(kInstrumentRule);
}

void InstrumentRow(std::uint32_t index, const SymbolRecord& record) {
    Line(TableRow({NumberCell(index), NameCell(record)}));
}

void InstrumentTableFoot() {
    Line(kInstrumentRule);
    Line("");
}

void StepHeader() {
    Line("+---------------------------------------------+");
    Line("|           СОРТИРОВКА ИНСТРУМЕНТОВ           |");
    Line(kOrderingRule);
    Line("| № |    NEW     |smb| № |    OLD     |smb|Ltr|");
    Line(kOrderingRule);
}

void ComparisonRow(std::uint32_t step, const SymbolRecord& candidate, std::uint32_t position,
                   const SymbolRecord& other, std::uint32_t bytePosition) {
    Line(TableRow({NumberCell(step), NameCell(candidate), ByteCell(candidate, bytePosition), NumberCell(position),
                   NameCell(other), ByteCell(other, bytePosition), NumberCell(bytePosition)}));
}

void OrderingTableFoot() {
    Line(kOrderingRule);
    Line("");
}

void WrittenSize(std::uint32_t written) {
    Line("Файл \"symbols.sel\" записан с размером " + std::to_string(written) + " байт.");
}

}  // namespace Trace
