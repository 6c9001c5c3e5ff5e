// Runs the program of the build under test the way a user starts it, and collects what the user
// gets from it. The Windows program runs under Wine inside box_presser.exe, which answers its
// message boxes; the Linux program prints its boxes to standard error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "terminal_tree.h"

namespace EndToEnd {

struct Box {
    std::string caption;
    std::string text;
    std::string icon;  // "error", "information", ... as the user sees it
    bool operator==(const Box&) const = default;
};

// Shows a box in a failure message of the tests.
void PrintTo(const Box& box, std::ostream* os);

struct UserRun {
    int status = -1;             // the exit status
    std::string output;          // every byte of standard output
    std::vector<Box> boxes;      // the message boxes, in the order shown
};

// The folder word a user of this build types for a folder: a Windows path under Wine, the Linux
// path on Linux.
std::string FolderWord(const std::filesystem::path& folder);

// Where a run's standard output goes: a file the tests read, or a pipe whose reader has gone
// (as after `| head -c 100`), which leaves UserRun::output empty.
enum class OutputTo { File, ClosedPipe };

// Runs the program in folder with these command-line words (after the program's own path),
// with no input, and returns what it did.
UserRun RunAsUser(const std::filesystem::path& folder, const std::vector<std::string>& words,
                  OutputTo output = OutputTo::File);

// Runs the program as RunAsUser does, the exe under Wine with another locale (en_US.UTF-8: the code
// page 1252 of an English Windows); the Linux program, whose code page is always 1251, as it is.
UserRun RunAsUserUnderWineLocale(const std::filesystem::path& folder, const std::vector<std::string>& words,
                                 const std::string& wineLocale);

// Runs the program as RunAsUser does, with its standard output in a pipe: once the output has
// shown text, meanwhile runs while the program can write no more than the pipe holds (it waits
// at its next write until the output is read on); then the output is read to the program's end.
UserRun RunAsUserPausing(const std::filesystem::path& folder, const std::vector<std::string>& words,
                         const std::string& text, const std::function<void()>& meanwhile);

// A run started as RunAsUser starts it and finished later, so that runs can go on side by side.
class StartedRun {
public:
    StartedRun(const std::filesystem::path& folder, const std::vector<std::string>& words,
               OutputTo output = OutputTo::File);
    ~StartedRun();
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

    // Waits for the end of the run and returns what it did.
    UserRun Finish();

private:
    ScratchFolder logs_;
    Launch launch_;
    std::unique_ptr<ChildProcess> process_;
};

// Runs a Linux program of ours in the same way, whichever build is under test; it may be started
// with one of its standard descriptors closed.
UserRun RunLinuxProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                        const std::vector<std::string>& words, OutputTo output = OutputTo::File,
                        int closedStream = -1);

// What box_presser.exe wrote into its report of a Windows run: the boxes and the exit status.
UserRun BoxPresserReport(const std::filesystem::path& report);

// The launch of a Windows helper program of the tests under Wine, or of a Linux one.
Launch HelperLaunch(const std::filesystem::path& helper, std::vector<std::string> words,
                    const std::filesystem::path& logFolder);

}  // namespace EndToEnd
