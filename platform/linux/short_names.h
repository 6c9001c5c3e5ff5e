// Short (8.3) names as Wine 8.0 gives them to the names on disk, measured under Wine (see
// docs/linux-and-wine.md): a name that is no short name already gets one made of its first
// letters and a hash of the whole name. A program reaches through it a folder whose name the
// narrow calls cannot spell, so the layer gives such a name in this form wherever Wine would give
// the Windows program its long name with '?' for letters code page 1251 lacks.
#pragma once

#include <string>
#include <string_view>

namespace Linux {

// Whether the name is a short name already (eight characters at most, then at most a dot and
// three, of those a short name may hold), so that Wine gives it no other.
bool IsShortNameForm(std::u16string_view name);

// The short name Wine 8.0 gives a name that is no short name already; empty for one that is.
std::u16string ShortNameOf(std::u16string_view name);

// A name as the layer gives it to the program: in code page 1251 when the code page spells it,
// else its short name.
std::string NarrowName(std::u16string_view name);

}  // namespace Linux
