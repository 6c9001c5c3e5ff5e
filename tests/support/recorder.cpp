/*
 * Stands in for the message box, key, console and window calls of the Sys table, so that a test
 * runs without a user and can see afterwards what was asked for. While a SystemRecorder lives, the
 * replacements write to one shared record and std::cout goes to a string buffer; its destructor
 * puts both back. PrintTo at the end shows a recorded box readably in GoogleTest's failure
 * messages.
 */
#include "recorder.h"

#include <iostream>

namespace Testing {
namespace {

SystemRecord record;

int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT style, WORD, DWORD) {
    record.boxes.push_back({text, caption, style});
    return 1;
}

int RecordKey() {
    ++record.keyReads;
    // Answers at once with a carriage return, so code waiting for a key goes on.
    return '\r';
}

BOOL WINAPI RecordFreeConsole() {
    ++record.freeConsoles;
    return TRUE;
}

BOOL WINAPI RecordTitle(LPCSTR title) {
    record.titles.emplace_back(title);
    return TRUE;
}

BOOL WINAPI RecordCodePage(UINT codePage) {
    record.codePages.push_back(codePage);
    return TRUE;
}

HWND WINAPI RecordWindowSearch(LPCSTR className, LPCSTR title) {
    record.windowSearches.push_back(std::string(className) + "|" + title);
    return nullptr;
}

BOOL WINAPI RecordSetWindowPos(HWND, HWND insertAfter, int, int, int, int, UINT flags) {
    // Only a request for topmost that neither moves nor resizes the window is counted; others
    // leave no trace.
    if (insertAfter == HWND_TOPMOST && flags == (SWP_NOMOVE | SWP_NOSIZE)) ++record.topmostCalls;
    return FALSE;
}

}  // namespace

SystemRecorder::SystemRecorder() : saved_(Sys::Table()), savedOutput_(std::cout.rdbuf(output_.rdbuf())) {
    // The record outlives each recorder, so it is cleared here, or a test would see the calls of
    // the one before.
    record = SystemRecord{};
    Sys::Calls& table = Sys::Table();
    table.MessageBoxTimeoutA = RecordBox;
    table.ReadKey = RecordKey;
    table.FreeConsole = RecordFreeConsole;
    table.SetConsoleTitleA = RecordTitle;
    table.SetConsoleOutputCP = RecordCodePage;
    table.FindWindowA = RecordWindowSearch;
    table.SetWindowPos = RecordSetWindowPos;
}

SystemRecorder::~SystemRecorder() {
    // std::cout must leave the buffer before output_ is destroyed, or later output would go to a
    // dead object.
    std::cout.rdbuf(savedOutput_);
    Sys::Table() = saved_;
}

const SystemRecord& SystemRecorder::Record() const { return record; }

std::string SystemRecorder::Output() const { return output_.str(); }

namespace {

// In quotes, each byte outside printable ASCII as \xNN (the program's texts are code page 1251).
void PrintQuoted(const std::string& text, std::ostream& out) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    out << '"';
    for (const char character : text) {
        // A signed char would make bytes from 0x80 up negative and spoil the comparisons and the
        // shift. Byte 0xCE prints as \xCE, its high half 12 picking C and its low half 14 picking
        // E.
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            out << character;
        else
            out << "\\x" << kHexDigits[byte >> 4] << kHexDigits[byte & 0xF];
    }
    out << '"';
}

}  // namespace

void PrintTo(const Box& box, std::ostream* out) {
    *out << "box ";
    PrintQuoted(box.caption, *out);
    *out << ", style 0x" << std::hex << box.style << std::dec << ": ";
    PrintQuoted(box.text, *out);
}

}  // namespace Testing
