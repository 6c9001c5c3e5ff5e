#include "user_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "config.h"
#include "terminal_tree.h"

namespace EndToEnd {
namespace {

// Reads box_presser's report (see tests/e2e/windows/box_presser.cpp).
class ReportReader {
public:
    explicit ReportReader(std::string text) : text_(std::move(text)) {}

    bool AtEnd() const { return position_ >= text_.size(); }

    // Returns the text up to the next line feed and steps past it. The last line needs its line
    // feed too, so a report broken off in mid-line throws.
    std::string Line() {
        const auto end = text_.find('\n', position_);
        if (end == std::string::npos) throw std::runtime_error("box report cut short");
        std::string line = text_.substr(position_, end - position_);
        position_ = end + 1;
        return line;
    }

    // "name value" -> value, for a line that must begin with name.
    std::string Value(const std::string& name) {
        const std::string line = Line();
        if (!line.starts_with(name + " ")) throw std::runtime_error("box report: expected " + name);
        return line.substr(name.size() + 1);
    }

    // A counted field: "name N\n", then N bytes and a line feed.
    std::string Field(const std::string& name) {
        // The byte count, not a line feed, ends the value, so captions and texts may hold line
        // feeds. For "caption 5\nHello\n" it takes 5 bytes and moves on by 6. If the bytes are cut
        // short, the position lands past the end and the next Line throws.
        const std::size_t size = std::stoul(Value(name));
        std::string bytes = text_.substr(position_, size);
        position_ += size + 1;
        return bytes;
    }

private:
    std::string text_;
    std::size_t position_ = 0;
};


// A box header line of the Linux program's standard error: "[caption]" or "[caption] (icon)".
bool ReadBoxHeader(const std::string& line, Box& box) {
    // The last ']' ends the caption, so a caption may hold brackets itself. For "[a] (error)" the
    // mark is " (error)", 8 characters, and the 5 from index 2 are the icon. The box is changed
    // only when the line is accepted.
    const auto close = line.rfind(']');
    if (!line.starts_with("[") || close == std::string::npos) return false;
    const std::string mark = line.substr(close + 1);
    if (!mark.empty() && !(mark.starts_with(" (") && mark.ends_with(")"))) return false;
    box.caption = line.substr(1, close - 1);
    box.icon = mark.empty() ? "none" : mark.substr(2, mark.size() - 3);
    return true;
}

// The boxes that the Linux program printed to standard error (platform/linux/message_box.cpp):
// each is its header line, its text and an empty line.
std::vector<Box> BoxesPrinted(const std::string& errors) {
    std::vector<Box> boxes;
    std::size_t start = 0;
    while (start < errors.size()) {
        const auto headerEnd = errors.find('\n', start);
        Box box;
        if (headerEnd == std::string::npos || !ReadBoxHeader(errors.substr(start, headerEnd - start), box))
            throw std::runtime_error("standard error holds more than boxes: " + errors.substr(start));
        // The box ends with its empty line where the next header or the end follows.
        std::size_t end = errors.find("\n\n[", headerEnd);
        // The last box has no header after it, so its text ends before the final two line feeds.
        // In "[Q] (error)\nText\n\n", 18 bytes, the header ends at 11 and end is 16, which gives
        // the 4 bytes of "Text"; start then becomes 18 and the loop stops.
        end = end == std::string::npos ? errors.size() - 2 : end;
        box.text = errors.substr(headerEnd + 1, end - headerEnd - 1);
        boxes.push_back(box);
        start = end + 2;
    }
    return boxes;
}

// The Windows program runs inside box_presser, which writes the boxes into logs.
Launch WindowsLaunch(const std::filesystem::path& folder, const std::vector<std::string>& words,
                     const std::filesystem::path& logs) {
    const Config& config = TheConfig();
    Launch launch{.words = {config.wineRun.string(), config.boxPresser.string(), WinePath(logs / "boxes"),
                            WinePath(config.program)},
                  .folder = folder,
                  .output = logs / "output",
                  .errors = logs / "errors"};
    // The user's words must come last: box_presser passes everything after its report path on as
    // the program's command line.
    launch.words.insert(launch.words.end(), words.begin(), words.end());
    return launch;
}

// The Linux program writes its boxes into a file in the character set of the locale; the tests
// compare them with the program's own bytes, which a code page 1251 locale keeps. The language of
// the system's sentences stays the one the tests were given.
std::vector<std::string> BoxesInCodePage1251() {
    std::vector<std::string> environment = {"LC_CTYPE=ru_RU.CP1251", "LC_ALL="};
    if (const char* all = std::getenv("LC_ALL"); all && *all) environment.push_back(std::string("LC_MESSAGES=") + all);
    return environment;
}

Launch LinuxLaunch(const std::filesystem::path& program, const std::filesystem::path& folder,
                   const std::vector<std::string>& words, const std::filesystem::path& logs) {
    Launch launch{.words = {program.string()},
                  .folder = folder,
                  .output = logs / "output",
                  .errors = logs / "errors",
                  .environment = BoxesInCodePage1251()};
    launch.words.insert(launch.words.end(), words.begin(), words.end());
    return launch;
}

// The launch of the build under test, its output going where the test says.
Launch UserLaunch(const std::filesystem::path& folder, const std::vector<std::string>& words,
                  const std::filesystem::path& logs, OutputTo output) {
    Launch launch = TheConfig().windows ? WindowsLaunch(folder, words, logs)
                                        : LinuxLaunch(TheConfig().program, folder, words, logs);
    launch.outputClosed = output == OutputTo::ClosedPipe;
    return launch;
}

// What the program wrote into its output file; nothing when it wrote into a pipe nobody reads.
std::string OutputWritten(const Launch& launch) { return launch.outputClosed ? std::string() : ReadBytes(launch.output); }

// What the user got from a run that has ended with this status, having written output.
UserRun Collected(const Launch& launch, int status, bool underBoxPresser, const std::filesystem::path& logs,
                  std::string output) {
    UserRun run;
    // Under box_presser the status is the helper's own, 0 when the program ended in time, whatever
    // the program returned. The program's status comes from the report's exit line.
    if (underBoxPresser) {
        if (status != 0)
            throw std::runtime_error("box_presser failed (status " + std::to_string(status) + "): " + ReadBytes(launch.errors));
        run = BoxPresserReport(logs / "boxes");
    } else {
        run.status = status;
        run.boxes = BoxesPrinted(ReadBytes(launch.errors));
    }
    // Set last, because the report branch replaces the whole run.
    run.output = std::move(output);
    return run;
}

}  // namespace

UserRun RunLinuxProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                        const std::vector<std::string>& words, OutputTo output, int closedStream) {
    ScratchFolder logs;
    Launch launch = LinuxLaunch(program, folder, words, logs.Root());
    launch.outputClosed = output == OutputTo::ClosedPipe;
    launch.closedStream = closedStream;
    const int status = RunToEnd(launch);
    return Collected(launch, status, false, logs.Root(), OutputWritten(launch));
}

// Members are initialised in the order the class declares them: launch_ needs the folder of logs_,
// and process_ needs launch_. Keep that order in the header.
StartedRun::StartedRun(const std::filesystem::path& folder, const std::vector<std::string>& words, OutputTo output)
    : launch_(UserLaunch(folder, words, logs_.Root(), output)), process_(std::make_unique<ChildProcess>(launch_)) {}

StartedRun::~StartedRun() = default;

UserRun StartedRun::Finish() {
    const int status = process_->Wait();
    return Collected(launch_, status, TheConfig().windows, logs_.Root(), OutputWritten(launch_));
}

// The fields must be read in the order WriteBox in box_presser writes them: caption, text, icon.
// Without an exit line the status stays -1.
UserRun BoxPresserReport(const std::filesystem::path& report) {
    UserRun run;
    ReportReader reader(ReadBytes(report));
    while (!reader.AtEnd()) {
        const std::string line = reader.Line();
        if (line == "box") {
            Box box;
            box.caption = reader.Field("caption");
            box.text = reader.Field("text");
            box.icon = reader.Value("icon");
            run.boxes.push_back(box);
        } else if (line.starts_with("exit ")) {
            run.status = std::stoi(line.substr(5));
        }
    }
    return run;
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Box.
void PrintTo(const Box& box, std::ostream* os) {
    *os << "{caption " << testing::PrintToString(box.caption) << ", text " << testing::PrintToString(box.text)
        << ", icon " << box.icon << "}";
}

std::string FolderWord(const std::filesystem::path& folder) {
    return TheConfig().windows ? WinePath(folder) : folder.string();
}

// The temporary StartedRun lives until Finish has returned, so its log folder is still there while
// the results are read.
UserRun RunAsUser(const std::filesystem::path& folder, const std::vector<std::string>& words, OutputTo output) {
    return StartedRun(folder, words, output).Finish();
}

UserRun RunAsUserUnderWineLocale(const std::filesystem::path& folder, const std::vector<std::string>& words,
                                 const std::string& wineLocale) {
    ScratchFolder logs;
    Launch launch = UserLaunch(folder, words, logs.Root(), OutputTo::File);
    if (TheConfig().windows) launch.environment.push_back("QUOVALINDER_WINE_LOCALE=" + wineLocale);
    const int status = RunToEnd(launch);
    return Collected(launch, status, TheConfig().windows, logs.Root(), OutputWritten(launch));
}

UserRun RunAsUserPausing(const std::filesystem::path& folder, const std::vector<std::string>& words,
                         const std::string& text, const std::function<void()>& meanwhile) {
    ScratchFolder logs;
    Launch launch = UserLaunch(folder, words, logs.Root(), OutputTo::File);
    launch.outputPipe = true;
    ChildProcess child(launch);
    std::string output = child.ReadOutputUntil(text);
    meanwhile();
    output += child.ReadOutputToEnd();
    // Waiting comes after the pipe is read to its end; a program blocked on a full pipe would
    // otherwise never exit.
    const int status = child.Wait();
    return Collected(launch, status, TheConfig().windows, logs.Root(), std::move(output));
}

Launch HelperLaunch(const std::filesystem::path& helper, std::vector<std::string> words,
                    const std::filesystem::path& logFolder) {
    if (TheConfig().windows) {
        words.insert(words.begin(), {TheConfig().wineRun.string(), helper.string()});
    } else {
        words.insert(words.begin(), helper.string());
    }
    // The log names come from the helper's stem, file_holder.out for example, so two helpers of
    // one name need different log folders.
    return {.words = words,
            .folder = logFolder,
            .output = logFolder / (helper.stem().string() + ".out"),
            .errors = logFolder / (helper.stem().string() + ".err")};
}

}  // namespace EndToEnd
