// Message boxes on Linux are written to standard error, which FreeConsole leaves in place:
//
//   [caption] (error)
//   the text, line by line
//   <empty line>
//
// The mark after the caption names the box's icon; a box without an icon has none. On a pipe or in a
// file the box is in the character set of the user's locale (user_locale.h).
#include <unistd.h>

#include <string>
#include <string_view>

#include "terminal_text.h"
#include "transcode.h"
#include "user_locale.h"
#include "win32_api.h"

namespace {

std::string_view IconMark(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return " (error)";
    case MB_ICONQUESTION: return " (question)";
    case MB_ICONWARNING: return " (warning)";
    case MB_ICONINFORMATION: return " (information)";
    default: return "";
    }
}

}  // namespace

// The layer's code page is 1251, so the program never asks for this box; it shows the same.
int MessageBoxTimeoutW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, WORD language, DWORD milliseconds) {
    const std::string narrowText = Linux::Cp1251FromUtf16(text ? text : u"");
    const std::string narrowCaption = Linux::Cp1251FromUtf16(caption ? caption : u"Error");
    return MessageBoxTimeoutA(owner, narrowText.c_str(), narrowCaption.c_str(), style, language, milliseconds);
}

// Nobody can close the box, so it returns at once, as if OK had been pressed.
int MessageBoxTimeoutA(HWND, LPCSTR text, LPCSTR caption, UINT style, WORD, DWORD) {
    // Windows titles a box without a caption "Error".
    std::string box = std::string("[") + (caption ? caption : "Error") + "]";
    box.append(IconMark(style));
    box += '\n';
    box += text ? text : "";
    box += "\n\n";
    // A terminal is shown UTF-8 with every control byte made visible (terminal_text.h); a pipe or a
    // file, which a user reads later with the tools of the locale, gets its character set.
    Linux::WriteAll(STDERR_FILENO, ::isatty(STDERR_FILENO) ? Linux::ForTerminal(box) : Linux::InLocaleCharacterSet(box));
    return IDOK;
}
