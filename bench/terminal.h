// A terminal folder on disk with one trade server whose symbols.sel the benchmark sorts again and
// again: Restore puts the unsorted file back before every run.
#pragma once

#include <cstdint>
#include <string>

namespace Bench {

class Terminal {
public:
    // Lays out root/MetaTrader 4 Trade/history/Broker-Demo/symbols.sel with records unsorted
    // records, keeping a copy of the file beside the terminal folder.
    Terminal(const std::string& root, std::uint32_t records);

    // The terminal's own folder, the one the program is pointed at.
    const std::string& Folder() const { return folder_; }
    const std::string& SymbolFile() const { return symbolFile_; }
    const std::string& UnsortedCopy() const { return unsortedCopy_; }

    void Restore() const;

private:
    std::string folder_;
    std::string symbolFile_;
    std::string unsortedCopy_;
};

}  // namespace Bench
