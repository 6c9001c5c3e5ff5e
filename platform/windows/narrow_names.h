// Names and paths of the system in the narrow form the program works with. The program's texts
// are code page 1251 and its calls the narrow ones of the system's code page (the ANSI code page),
// so a name is kept when that code page spells it, with the bytes that code page 1251 reads as the
// same letters: then the narrow calls reach it and the trace and the boxes show it right. Any
// other name (Ғалым, and on a Windows of code page 1252 also Иван or Jürgen) is replaced by its
// short (8.3) name, which the system keeps for such names on most volumes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../win32.h"

namespace Windows {

// The name's bytes in the system's code page, when they read as the same letters there and in
// code page 1251; nothing otherwise.
std::optional<std::string> SharedSpelling(std::wstring_view name);

// The bytes the narrow calls give for the text: each character the code page lacks by its best
// fit, or '?'. And narrow bytes of the system's code page in UTF-16.
std::string SystemSpelling(std::wstring_view text);
std::wstring SystemText(std::string_view bytes);

// What a wide call writes into a buffer whose size it is given (GetCurrentDirectoryW and the
// like), asked once more with the room it says it needs; nothing when it fails.
template <class Query>
std::optional<std::wstring> WideAnswer(Query query) {
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = query(text.data(), static_cast<DWORD>(text.size()));
    if (length >= text.size()) {
        text.resize(length);
        length = query(text.data(), length);
    }
    if (length == 0 || length >= text.size()) return std::nullopt;
    text.resize(length);
    return text;
}

// An existing path with each name in it spelled as SharedSpelling spells it, or else by its short
// name (GetShortPathNameW); nothing, with the last error set, when a name has neither form.
std::optional<std::string> NarrowPath(std::wstring_view path);

// The narrow search entry for a wide one: the same fields, the names in the system's code page,
// the name by SharedSpelling or else its short name, and as the narrow search gives it (a '?' for
// each letter the code page lacks) when it has no short name.
WIN32_FIND_DATAA NarrowEntry(const WIN32_FIND_DATAW& wide);

}  // namespace Windows
