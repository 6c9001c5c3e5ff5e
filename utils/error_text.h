// System error texts: the block that ends every failure text caused by a failed system call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Utils {

// "\nLast Error <code>.\n<system message>\n"; the message part is empty when the system has none.
std::string SystemErrorText(std::uint32_t code);
// SystemErrorText of the calling thread's last-error value; call it right after the failed call.
std::string LastErrorText();

// The failure text of a failed system call: an empty first line, the heading ("Ошибка в методе
// \"Utils::MainFiles::GetList()\"."), then each line on a line of its own, the last one directly
// followed by SystemErrorText(error). An empty last line leaves an empty line before
// "Last Error"; a path as the last line has the system error text end it.
std::string FailureText(std::string_view heading, std::initializer_list<std::string_view> lines,
                        std::uint32_t error);

}  // namespace Utils
