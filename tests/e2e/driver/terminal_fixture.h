// A scratch folder with one MetaTrader 4 terminal in it, for the tests to fill and run on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "terminal_tree.h"
#include "user_run.h"

namespace EndToEnd {

// The name of a test case of a parameter table whose rows carry their name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

// A path as the build's helper programs (the terminal stand-in, the file holder) are given it: a
// Windows path for the Windows ones.
std::string HelperWord(const std::filesystem::path& path);

// The terminal of an installation folder, the stand-in copied there as terminal.exe, running from
// that folder until it goes; started by its path, or by the program word given (another path of
// it).
class RunningTerminal {
public:
    explicit RunningTerminal(const std::filesystem::path& installation, const std::string& programWord = "");
    ~RunningTerminal();
    RunningTerminal(const RunningTerminal&) = delete;
    RunningTerminal& operator=(const RunningTerminal&) = delete;

private:
    ScratchFolder markers_;
    std::unique_ptr<ChildProcess> terminal_;
};

class TerminalTest : public testing::Test {
protected:
    std::filesystem::path Scratch() const { return scratch_.Root(); }
    // The terminal's own folder; its name contains "Trade", as the program expects.
    std::filesystem::path Terminal() const { return scratch_.Root() / "MetaTrader 4"; }
    std::filesystem::path History() const { return Terminal() / "history"; }
    std::filesystem::path Server(const std::string& name) const { return History() / name; }
    // The path the program prints for a folder: Wine's form, in both builds.
    static std::string Shown(const std::filesystem::path& folder) { return WinePath(folder); }

    void MakeSymbolFile(const std::filesystem::path& folder, const std::string& bytes) const {
        WriteBytes(folder / "symbols.sel", bytes);
    }
    static std::string ThreeRecords() { return SymbolFile({"GBPUSD", "EURUSD", "EURGBP"}); }

    // A trace run in the terminal's folder, over A-, B- and C-Server, that stopped at B-Server
    // with the error box boxText: A-Server's file sorted, every other file as it was before, and
    // the trace up to B-Server's folder header, then the END banner.
    void ExpectStoppedAtTheSecondServer(const UserRun& run, const FileSet& before, const std::string& boxText) const;

    // Holds a file open without sharing, from another process, while it lives.
    class HeldFile {
    public:
        explicit HeldFile(const std::filesystem::path& file);
        ~HeldFile();
        HeldFile(const HeldFile&) = delete;
        HeldFile& operator=(const HeldFile&) = delete;

    private:
        ScratchFolder markers_;
        std::unique_ptr<ChildProcess> holder_;
    };

private:
    ScratchFolder scratch_;
};

}  // namespace EndToEnd
