/*
 * Builds each record by filling it with random bytes and then laying a random name and its
 * terminator over the front. All draws, for names and filler alike, come from one engine seeded
 * once per RecordMaker. The order and number of draws therefore fix the output: adding a draw, or
 * changing the length of a list, gives other records for the same seed.
 */
#include "symbol_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace Bench {
namespace {

constexpr std::array<std::string_view, 21> kCurrencies = {
    "EUR", "USD", "GBP", "JPY", "CHF", "AUD", "CAD", "NZD", "SEK", "NOK", "DKK",
    "PLN", "HUF", "CZK", "TRY", "ZAR", "MXN", "SGD", "HKD", "CNH", "RUB"};
// Most accounts show the bare pair; the rest carry their account type's suffix.
constexpr std::array<std::string_view, 12> kSuffixes = {"", "", "", "", "", "m", ".m", "_i", "pro", ".ecn", "-Z", "#"};
constexpr std::array<std::string_view, 12> kIndices = {"US30",  "US500", "USTEC",  "GER40", "UK100",  "FRA40",
                                                       "JP225", "HK50",  "AUS200", "ESP35", "STOXX50", "US2000"};
constexpr std::array<std::string_view, 5> kMetals = {"XAUUSD", "XAGUSD", "XPTUSD", "XPDUSD", "XAUEUR"};
constexpr std::array<std::string_view, 4> kCommodities = {"BRN", "WTI", "NG", "CL"};
constexpr std::array<std::string_view, 6> kCrypto = {"BTCUSD", "ETHUSD", "LTCUSD", "XRPUSD", "BCHUSD", "DOTUSD"};
// Copied into records byte for byte, so the encoding these literals are compiled in decides the
// bytes of a name.
constexpr std::array<std::string_view, 6> kCyrillic = {"Золото", "Серебро", "Нефть", "Сбербанк", "Газпром", "ЛУКОЙЛ"};
constexpr std::string_view kMonthCodes = "FGHJKMNQUVXZ";

}  // namespace

class RecordMaker::Names {
public:
    explicit Names(std::uint64_t seed) : random_(seed) {}

    std::string Next() {
        // The bounds add up: 55 in 100 names are forex pairs, 22 shares, 8 indices, 4 metals, 6
        // futures, 4 crypto and 1 Cyrillic. A draw of 84, for example, gives an index.
        const unsigned kind = Below(100);
        if (kind < 55) return Forex();
        if (kind < 77) return Share();
        if (kind < 85) return std::string(Pick(kIndices)) + std::string(Pick(kSuffixes));
        if (kind < 89) return std::string(Pick(kMetals)) + std::string(Pick(kSuffixes));
        if (kind < 95) return Future();
        if (kind < 99) return std::string(Pick(kCrypto));
        return std::string(Pick(kCyrillic));
    }

    char RandomByte() { return static_cast<char>(Below(256)); }

private:
    // Gives 0 to bound - 1, each equally likely. bound must be at least 1, as 0 would wrap round
    // to the largest unsigned value.
    unsigned Below(unsigned bound) { return std::uniform_int_distribution<unsigned>(0, bound - 1)(random_); }

    template <std::size_t N>
    std::string_view Pick(const std::array<std::string_view, N>& choices) {
        return choices[Below(static_cast<unsigned>(N))];
    }

    char Letter() { return static_cast<char>('A' + Below(26)); }

    char Digit() { return static_cast<char>('0' + Below(10)); }

    std::string Forex() {
        const std::string_view base = Pick(kCurrencies);
        // Drawn again while it equals the base, so that no pair such as EUREUR comes out.
        std::string_view quote = Pick(kCurrencies);
        while (quote == base) quote = Pick(kCurrencies);
        return std::string(base) + std::string(quote) + std::string(Pick(kSuffixes));
    }

    // Share CFDs: "#" and a ticker of 2 to 5 letters, sometimes with an exchange suffix.
    std::string Share() {
        std::string name = "#";
        const unsigned length = 2 + Below(4);
        for (unsigned i = 0; i < length; ++i) name += Letter();
        if (Below(4) == 0) name += ".US";
        return name;
    }

    // Futures: the commodity, its month code and year, such as BRN-Z25.
    std::string Future() {
        std::string name(Pick(kCommodities));
        name += '-';
        name += kMonthCodes[Below(static_cast<unsigned>(kMonthCodes.size()))];
        // Two separate draws, so the year can be anything from 00 to 99.
        name += Digit();
        name += Digit();
        return name;
    }

    std::mt19937_64 random_;
};

RecordMaker::RecordMaker(std::uint64_t seed) : names_(std::make_unique<Names>(seed)) {}

// Defined here because the unique_ptr can delete Names only where the class is complete.
RecordMaker::~RecordMaker() = default;

SymbolRecord RecordMaker::Next() {
    SymbolRecord record{};
    // Comes before the name, which it would otherwise overwrite.
    std::generate(std::begin(record.bytes), std::end(record.bytes), [&] { return names_->RandomByte(); });
    const std::string name = names_->Next();
    std::copy(name.begin(), name.end(), record.bytes);
    // Ends the name in front of the random bytes. No length is checked: a name added to the lists
    // must, with its suffix and this byte, fit into the record. The longest index name is
    // STOXX50.ecn, 11 characters.
    record.bytes[name.size()] = '\0';
    return record;
}

SymbolList MakeUnsortedRecords(std::uint32_t count, std::uint64_t seed) {
    RecordMaker maker(seed);
    SymbolList records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) records.push_back(maker.Next());
    return records;
}

}  // namespace Bench
