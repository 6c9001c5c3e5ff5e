/*
 * Checks the outcome of a run that stopped at B-Server, and keeps a file open from a helper
 * process for the length of a scope. The two processes meet through marker files in a scratch
 * folder: the constructor polls until "ready" exists, and the destructor writes "release" and then
 * waits for the helper to end.
 */
#include "terminal_fixture.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "config.h"
#include "expected_texts.h"

namespace EndToEnd {
namespace {

// A marker file as the holder names it: a Windows path for the Windows helper.
std::string HolderWord(const std::filesystem::path& path) {
    return TheConfig().windows ? WinePath(path) : path.string();
}

}  // namespace

void TerminalTest::ExpectStoppedAtTheSecondServer(const UserRun& run, const FileSet& before,
                                                  const std::string& boxText) const {
    EXPECT_EQ(run.status, ExpectedStatus(run));
    EXPECT_EQ(run.boxes, std::vector<Box>{ErrorBox(boxText)});
    FileSet expected = before;
    // at() throws if the snapshot has no such file, so it must be taken after the tree is filled.
    expected["A-Server/symbols.sel"] = SortedSymbolFile(before.at("A-Server/symbols.sel"));
    EXPECT_EQ(Differences(SymbolFilesBelow(History()), expected), "");
    EXPECT_EQ(run.output, AsWritten(Trace::Start() + Trace::Discovery(Shown(Terminal())) + Trace::Reading() +
                                    Trace::FolderHeader(Shown(Server("A-Server"))) + Trace::ThreeRecordFile() +
                                    Trace::FolderHeader(Shown(Server("B-Server"))) + Trace::End()));
}

TerminalTest::HeldFile::HeldFile(const std::filesystem::path& file) {
    const auto ready = markers_.Root() / "ready";
    holder_ = std::make_unique<ChildProcess>(HelperLaunch(
        TheConfig().fileHolder,
        {WinePath(file), HolderWord(ready), HolderWord(markers_.Root() / "release")}, markers_.Root()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(ready)) {
        // A helper that has ended, or 30 seconds without the marker, turns the wait into an
        // exception instead of a hang.
        if (!holder_->RunsAfter(std::chrono::milliseconds(10)) || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("file_holder could not take " + file.string());
    }
}

TerminalTest::HeldFile::~HeldFile() {
    // The helper got this path at launch, so the marker has to exist before Wait.
    WriteBytes(markers_.Root() / "release", "");
    holder_->Wait();
}

}  // namespace EndToEnd
