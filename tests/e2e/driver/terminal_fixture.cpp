/*
 * Runs helper processes beside the program under test and checks a run that stopped partway. Each
 * constructor starts its helper and returns only once MadeFile reports the ready marker, so a
 * test's next line already meets the running terminal or the held file. Each destructor writes a
 * second marker and waits for the helper to exit, which ties that state to the object's scope.
 */
#include "terminal_fixture.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "config.h"
#include "expected_texts.h"

namespace EndToEnd {
std::string HelperWord(const std::filesystem::path& path) {
    return TheConfig().windows ? WinePath(path) : path.string();
}

RunningTerminal::RunningTerminal(const std::filesystem::path& installation, const std::string& programWord) {
    // A given programWord is passed on unconverted, so it must already be in the form the build's
    // helper takes.
    std::vector<std::string> words = {programWord.empty() ? HelperWord(installation / "terminal.exe") : programWord,
                                      HelperWord(markers_.Root() / "ready"), HelperWord(markers_.Root() / "end")};
    if (TheConfig().windows) words.insert(words.begin(), TheConfig().wineRun.string());
    terminal_ = std::make_unique<ChildProcess>(Launch{.words = words,
                                                      .folder = installation,
                                                      .output = markers_.Root() / "terminal.out",
                                                      .errors = markers_.Root() / "terminal.err"});
    if (!terminal_->MadeFile(markers_.Root() / "ready"))
        throw std::runtime_error("the terminal did not start in " + installation.string());
}

RunningTerminal::~RunningTerminal() {
    // The marker must come before Wait, which would otherwise wait for a process not yet told to
    // end.
    WriteBytes(markers_.Root() / "end", "");
    terminal_->Wait();
}

void TerminalTest::ExpectStoppedAtTheSecondServer(const UserRun& run, const FileSet& before,
                                                  const std::string& boxText) const {
    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(boxText)});
    FileSet expected = before;
    // Only A-Server's entry changes, so a write to B-Server or C-Server shows up as a difference.
    expected["A-Server/symbols.sel"] = SortedSymbolFile(before.at("A-Server/symbols.sel"));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
                                    Trace::FolderHeader(Shown(Server("A-Server"))) + Trace::ThreeRecordFile() +
                                    Trace::FolderHeader(Shown(Server("B-Server"))) + Trace::End()));
}

TerminalTest::HeldFile::HeldFile(const std::filesystem::path& file) {
    const auto ready = markers_.Root() / "ready";
    // The held file is named by its Wine path in both builds, while the marker paths follow the
    // build.
    holder_ = std::make_unique<ChildProcess>(HelperLaunch(
        TheConfig().fileHolder,
        {WinePath(file), HelperWord(ready), HelperWord(markers_.Root() / "release")}, markers_.Root()));
    if (!holder_->MadeFile(ready)) throw std::runtime_error("file_holder could not take " + file.string());
}

TerminalTest::HeldFile::~HeldFile() {
    WriteBytes(markers_.Root() / "release", "");
    holder_->Wait();
}

}  // namespace EndToEnd
