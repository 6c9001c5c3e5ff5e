// The text of a fixed-size field of a system record that holds a NUL-terminated name (a folder
// listing's cFileName, a process snapshot's szExeFile): up to its first NUL, or the whole field
// when it has none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

template <std::size_t Size>
std::string_view FieldText(const char (&field)[Size]) {
    return {field, static_cast<std::size_t>(std::find(field, field + Size, '\0') - field)};
}
