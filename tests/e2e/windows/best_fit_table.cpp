// Measures code page 1251 as the system converts it for a program of that code page (under Wine
// as the Linux layer must copy it) and writes the result as the C++ header that the Linux layer
// takes its conversion from (platform/linux/best_fit_1251.h):
//
//   best_fit_table.exe --write HEADER     writes the measured header
//   best_fit_table.exe --compare HEADER   exit status 0 when HEADER is exactly what is measured
//
// Each code page byte is turned into UTF-16 with MultiByteToWideChar, and each UTF-16 code unit on
// its own, 0 to 0xFFFF, into a byte with WideCharToMultiByte and the flags that the system's own
// conversion of command lines and file names uses: none, so that a character the code page lacks
// gets its best fit (é is e) or the default character '?'. A supplementary character's pair of
// units is measured too, since a name on disk may hold one.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr UINT kCodePage = 1251;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

wchar_t CharacterOf(unsigned byte) {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    MultiByteToWideChar(kCodePage, 0, &in, 1, &out, 1);
    return out;
}

std::string BytesOf(const wchar_t* units, int count) {
    char out[8] = {};
    const int length = WideCharToMultiByte(kCodePage, 0, units, count, out, sizeof out, nullptr, nullptr);
    return std::string(out, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string Measured() {
    std::ostringstream header;
    header << "// Code page 1251 as Wine converts it, measured by tests/e2e/windows/best_fit_table.cpp\n"
              "// (scripts/measure-best-fit writes this file; a Windows test checks it against Wine).\n"
              "#pragma once\n\n"
              "namespace Linux {\n\n"
              "// The character of every code page byte (MultiByteToWideChar).\n"
              "inline constexpr char16_t kCp1251Characters[256] = {";
    for (unsigned byte = 0; byte < 256; ++byte)
        header << (byte % 8 == 0 ? "\n   " : "") << ' ' << Hex(CharacterOf(byte), 4) << ',';
    header << "\n};\n\n"
              "struct BestFitByte {\n"
              "    char16_t character;\n"
              "    unsigned char byte;\n"
              "};\n\n"
              "// The byte of every UTF-16 code unit, converted alone, that is not '?' (WideCharToMultiByte\n"
              "// without flags: the code page's own characters, then the best fits), by code unit.\n"
              "inline constexpr BestFitByte kCp1251BestFit[] = {";
    int column = 0;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const wchar_t character = static_cast<wchar_t>(unit);
        const std::string bytes = BytesOf(&character, 1);
        if (bytes.size() != 1) return "unit " + Hex(unit, 4) + " gives " + std::to_string(bytes.size()) + " bytes\n";
        if (bytes[0] == '?') continue;
        header << (column++ % 6 == 0 ? "\n   " : "") << " {" << Hex(unit, 4) << ", "
               << Hex(static_cast<unsigned char>(bytes[0]), 2) << "},";
    }
    const wchar_t pair[] = {0xD83D, 0xDE00};  // U+1F600
    header << "\n};\n\n"
              "// A supplementary character (U+1F600) gives as many bytes as it has code units.\n"
              "inline constexpr char kCp1251OfSurrogatePair[] = \""
           << BytesOf(pair, 2) << "\";\n\n"
              "}  // namespace Linux\n";
    return header.str();
}

std::string FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: best_fit_table.exe --write|--compare HEADER\n", stderr);
        return 2;
    }
    const std::string measured = Measured();
    const std::string mode = argv[1];
    if (mode == "--write") {
        std::ofstream(argv[2], std::ios::binary) << measured;
        return 0;
    }
    if (FileBytes(argv[2]) == measured) return 0;
    std::fprintf(stderr, "%s is not what the system gives now; scripts/measure-best-fit writes it anew\n", argv[2]);
    return 1;
}
