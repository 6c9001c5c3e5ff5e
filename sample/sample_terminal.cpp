// Writes a sample terminal folder to try Quovalinder on: a history folder with the symbols.sel of
// several trade servers in the terminal's layout (a 4-byte header, then one 128-byte record per
// instrument), a server folder without one, and the downloads folder that is no server.
//
//     sample_terminal "FOLDER/AlfaTrade MT4 Terminal"
//
// The folder is made when missing; the program takes it for a terminal when its name contains
// "Trade". Running the generator again writes the same bytes over the same files.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordSize = 128;
constexpr std::size_t kNameSize = 12;
// Version 400 of the file, little-endian.
constexpr char kHeader[] = {'\x90', '\x01', '\x00', '\x00'};
constexpr std::uint32_t kQuoteTime = 1735819200;  // 2025-01-02 12:00 UTC

struct Instrument {
    std::string name;  // at most 11 bytes, code page 1251
    std::int32_t digits;
    double bid;
    std::int32_t spreadPoints;
};

// 1 / 10^digits by one correctly rounded division, so that every build writes the same bytes
// (the runtimes' pow() differ in the last bit).
double PointSize(std::int32_t digits) {
    double scale = 1.0;
    for (std::int32_t k = 0; k < digits; ++k) scale *= 10.0;
    return 1.0 / scale;
}

// Record layout of this sample (only the name is read by Quovalinder; the rest rides along):
// 0 name, NUL-padded to 12 bytes; 12 digits; 16 position in the market watch; 20 visible flag;
// 24 spread in points; 32 bid; 40 ask; 48 day's high; 56 day's low; 64 time of the last quote;
// 72 point size; the rest zero. Numbers are little-endian, prices IEEE doubles.
class Record {
public:
    Record(const Instrument& instrument, std::int32_t position) {
        std::memcpy(bytes_.data(), instrument.name.data(), std::min(instrument.name.size(), kNameSize - 1));
        const double point = PointSize(instrument.digits);
        const double ask = instrument.bid + instrument.spreadPoints * point;
        PutInteger(12, static_cast<std::uint32_t>(instrument.digits));
        PutInteger(16, static_cast<std::uint32_t>(position));
        PutInteger(20, 1);
        PutInteger(24, static_cast<std::uint32_t>(instrument.spreadPoints));
        PutPrice(32, instrument.bid);
        PutPrice(40, ask);
        PutPrice(48, instrument.bid * 1.0042);
        PutPrice(56, instrument.bid * 0.9961);
        PutInteger(64, kQuoteTime + 7 * static_cast<std::uint32_t>(position));
        PutPrice(72, point);
    }

    const std::string& Bytes() const { return bytes_; }

private:
    void PutInteger(std::size_t offset, std::uint64_t value, std::size_t size = 4) {
        for (std::size_t k = 0; k < size; ++k) bytes_[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }

    void PutPrice(std::size_t offset, double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        PutInteger(offset, bits, sizeof bits);
    }

    std::string bytes_ = std::string(kRecordSize, '\0');
};

std::string SymbolFile(const std::vector<Instrument>& instruments) {
    std::string bytes(kHeader, sizeof kHeader);
    std::int32_t position = 0;
    for (const Instrument& instrument : instruments) bytes += Record(instrument, position++).Bytes();
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteServer(const fs::path& history, const std::string& server, const std::string& symbols) {
    fs::create_directories(history / server);
    WriteFile(history / server / "symbols.sel", symbols);
}

// The demo server: the usual suffixes of one broker's account types side by side, a share, an
// index CFD, a metal under two names and a Russian share with a Cyrillic name.
std::string DemoServer() {
    return SymbolFile({
        {"GBPUSD", 5, 1.26874, 15},
        {"EURUSDm", 5, 1.08410, 10},
        {"XAUUSD", 2, 2638.40, 25},
        {"#AAPL", 2, 243.85, 6},
        {"EURUSD", 5, 1.08412, 12},
        {"Сбербанк", 2, 272.15, 5},
        {"US500.CASH", 2, 5942.30, 45},
        {"EURUSD.m", 5, 1.08413, 8},
        {"GOLD", 2, 2638.45, 30},
        {"USDJPY", 3, 157.312, 14},
        {"AUDCAD", 5, 0.89321, 20},
    });
}

// A real-money server whose list holds the same instruments twice, as a terminal leaves it after
// a symbol set was added again: the copies differ in their other bytes.
std::string RealServer() {
    return SymbolFile({
        {"USDCHF", 5, 0.90187, 16},
        {"EURUSD", 5, 1.08411, 9},
        {"GOLD", 2, 2638.50, 35},
        {"EURUSD", 4, 1.0841, 1},
        {"GBPUSD", 5, 1.26870, 13},
        {"GOLD", 2, 2638.38, 28},
        {"#AAPL", 2, 243.80, 8},
        {"BRENT", 2, 74.62, 4},
    });
}

// Another broker's server; its file ends with the first 37 bytes of a record that was never
// finished, which must survive the sorting untouched.
std::string LiveServer() {
    std::string bytes = SymbolFile({
        {"EURUSD", 5, 1.08415, 11},
        {"NZDUSD", 5, 0.56213, 18},
        {"US30", 1, 42732.5, 30},
        {"Газпром", 2, 128.44, 7},
        {"XAGUSD", 3, 29.614, 35},
        {"EURGBP", 5, 0.83012, 14},
        {"USDCAD", 5, 1.43805, 17},
    });
    bytes += Record({"EURCHF", 5, 0.93950, 15}, 7).Bytes().substr(0, 37);
    return bytes;
}

void WriteTerminal(const fs::path& terminal) {
    const fs::path history = terminal / "history";
    WriteServer(history, "AlfaTrade-Demo", DemoServer());
    WriteServer(history, "AlfaTrade-Real2", RealServer());
    WriteServer(history, "BetaFX-Live", LiveServer());
    // A server the terminal knows but has never listed instruments for.
    fs::create_directories(history / "AlfaTrade-Contest");
    fs::create_directories(history / "downloads");
    fs::create_directories(terminal / "config");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: sample_terminal TERMINAL_FOLDER   (a name containing \"Trade\")\n";
        return 2;
    }
    try {
        WriteTerminal(fs::path(argv[1]));
    } catch (const std::exception& failure) {
        std::cerr << "sample_terminal: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
