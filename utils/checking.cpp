#include "checking.h"

#include <sstream>

#include "console.h"

namespace Utils::Checking {
namespace {

// Every caller checks a whole sequence: from its first element, all of its elements.
constexpr std::uint32_t kStartElement = 0;
constexpr std::uint32_t kAllElements = 0xFFFFFFFF;

// The failure text without its final line feed. With the start element at 0 a zero count breaks
// both rules at once, so both of their lines are always there.
std::string ZeroCountLines(const std::string& methodName, std::uint32_t count) {
    std::ostringstream text;
    text << "\n"
         << "Функция \"Utils::Checking::GetCountDirect()\" обнаружила ошибку в методе \"" << methodName
         << "()\".\n"
         << "Количество всех элементов равно нулю.\n"
         << "Номер стартового элемента больше или равен количеству всех элементов.\n"
         << "\n"
         << "Количество всех элементов: " << count << "\n"
         << "Стартовый элемент: " << kStartElement << "\n"
         << "Количество элементов: " << kAllElements;
    return text.str();
}

}  // namespace

std::uint32_t GetCountDirect(const std::string& methodName, std::uint32_t count) {
    if (count != 0) return count;
    const std::string lines = ZeroCountLines(methodName, count);
    Console::WriteLine(lines);
    throw lines + "\n";
}

}  // namespace Utils::Checking
