// The processes of the Linux layer: which program each one runs (a terminal under Wine by the
// Windows path it was started with, mapped through its prefix), and the process calls on real
// processes of /proc, one of them ending while it is looked at.
#include "platform/linux/processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/path_map.h"
#include "platform/sys.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Checks how a process is traced to the program file it runs, first on made-up facts and then on
// live processes. ProcessTree lays out prefixes and installations in a temporary folder, and the
// table test gives ProgramFile command lines and environments that point into it. The later tests
// start a Sleeper, a real sleep under a chosen command line, and look at it through the snapshot
// and process calls, with Listed and ImagePath doing the calling. A Sleeper is ready once its
// constructor returns, and its number is valid until End.
const std::string kInstallation = "drive_c\\Program Files (x86)\\MetaTrader 4";
// Names the same file as kInstallation with terminal.exe, as seen from inside the prefix; the two
// have to be changed together.
const std::string kTerminal = "C:\\Program Files (x86)\\MetaTrader 4\\terminal.exe";

// A Wine prefix with its C: and Z: links, a home folder with one in .wine, and a portable
// installation elsewhere.
class ProcessTree {
public:
    ProcessTree() {
        tree_.MakeFolder("prefix\\" + kInstallation);
        tree_.MakeFile("prefix\\" + kInstallation + "\\terminal.exe", "");
        tree_.MakeFolder("prefix\\dosdevices");
        // The target is relative to dosdevices, where the link lies, so c: leads to
        // prefix/drive_c.
        fs::create_directory_symlink("../drive_c", Native("prefix\\dosdevices\\c:"));
        fs::create_directory_symlink("/", Native("prefix\\dosdevices\\z:"));
        // A second way to the same prefix: the case that uses it expects the same resolved path as
        // the direct one.
        fs::create_directory_symlink(Native("prefix"), Native("prefix link"));
        // This prefix has neither dosdevices nor a terminal file. The ~/.wine case still expects
        // drive_c to serve as C: and the file name to keep its spelling, Terminal.EXE.
        tree_.MakeFolder("home\\.wine\\drive_c\\MT4");
        tree_.MakeFolder("portable\\MetaTrader 4");
        tree_.MakeFile("portable\\MetaTrader 4\\terminal.exe", "");
        tree_.MakeFile("portable\\tool", "");
    }

    fs::path Native(const std::string& relative) const { return tree_.Native(relative); }
    std::string Text(const std::string& relative) const { return Native(relative).string(); }
    // The path a process's program has: links resolved.
    std::string Resolved(const std::string& relative) const { return fs::weakly_canonical(Native(relative)).string(); }
    // The Windows path of an entry of the tree through drive Z:.
    std::string DriveZ(const std::string& relative) const { return Linux::ProgramPath(Resolved(relative)); }

private:
    Testing::TempTree tree_;
};

// One row of the table: the facts known of a process and the file expected from them, nullopt
// where no file can be told. Facts a row leaves out keep their defaults; a row without an
// environment stands for one that could not be read, which differs from one that was read but
// lacks the variables.
struct ImageCase {
    const char* name;
    Linux::ProcessFacts process;
    std::optional<std::string> programFile;
};

// The rows also fix which source wins. With both HOME and WINEPREFIX given, the prefix of
// WINEPREFIX is used; a relative WINEPREFIX gives no file even though HOME is there as well. Paths
// that are already Unix paths need no environment at all.
TEST(ProgramFile, OfEachKindOfProcess) {
    const ProcessTree tree;
    const std::string home = "HOME=" + tree.Text("home");
    const std::string prefix = "WINEPREFIX=" + tree.Text("prefix");
    const std::string installed = tree.Resolved("prefix\\" + kInstallation + "\\terminal.exe");
    const std::string portable = tree.Resolved("portable\\MetaTrader 4\\terminal.exe");
    // Left unresolved on purpose, unlike portable: the answer must have its links resolved even if
    // the temporary folder itself is reached through one.
    const std::string unix = tree.Text("portable\\MetaTrader 4\\terminal.exe");
    const std::vector<ImageCase> cases = {
        {"a Windows path, in WINEPREFIX",
         {.commandLine = {kTerminal, "/portable"},
          .environment = std::vector{home, prefix},
          .executable = "/usr/bin/wine64"},
         installed},
        {"a Windows path, WINEPREFIX reached by a link",
         {.commandLine = {kTerminal}, .environment = std::vector{"WINEPREFIX=" + tree.Text("prefix link")}},
         installed},
        {"a Windows path, in ~/.wine",
         {.commandLine = {"C:\\MT4\\Terminal.EXE"}, .environment = std::vector{home}},
         tree.Resolved("home\\.wine\\drive_c\\MT4") + "/Terminal.EXE"},
        {"a Windows path on drive Z:",
         {.commandLine = {tree.DriveZ("portable\\MetaTrader 4\\terminal.exe")}, .environment = std::vector{prefix}},
         portable},
        {"a Unix path", {.commandLine = {unix, "/portable"}}, portable},
        {"a Unix path after the Wine loader", {.commandLine = {"/usr/bin/wine", unix}}, portable},
        {"a path from the current folder",
         {.commandLine = {"MetaTrader 4\\terminal.exe"}, .currentFolder = tree.Text("portable")},
         portable},
        {"an unrelated process",
         {.commandLine = {"tool", "--wait"},
          .environment = std::vector{home},
          .executable = tree.Text("portable\\tool")},
         tree.Resolved("portable\\tool")},
        {"a Windows path, the environment unreadable", {.commandLine = {kTerminal}}, std::nullopt},
        {"a Windows path, neither WINEPREFIX nor HOME",
         {.commandLine = {kTerminal}, .environment = std::vector<std::string>{"PATH=/bin"}},
         std::nullopt},
        {"a Windows path, a relative WINEPREFIX",
         {.commandLine = {kTerminal}, .environment = std::vector<std::string>{"WINEPREFIX=prefix", home}},
         std::nullopt},
        {"a drive the prefix lacks", {.commandLine = {"D:\\MT4\\terminal.exe"}, .environment = std::vector{prefix}},
         std::nullopt},
        {"a kernel thread", {}, std::nullopt},
    };
    for (const ImageCase& tried : cases) {
        SCOPED_TRACE(tried.name);
        EXPECT_EQ(Linux::ProgramFile(tried.process), tried.programFile);
    }
}

// ---- The calls on real processes -----------------------------------------------------------------

// A process whose command line begins with the given words (sleep running under another name, as
// a Windows program under Wine shows), with that environment; ended when it goes. Started by a
// link of another name to sleep, the process has that short name, as Wine names a process after
// its exe.
class Sleeper {
public:
    Sleeper(std::vector<std::string> words, std::vector<std::string> environment, const std::string& program = "sleep") {
        words.push_back("30");
        std::vector<char*> argv = Pointers(words);
        std::vector<char*> envp = Pointers(environment);
        EXPECT_EQ(::posix_spawnp(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        // The command line is the new program's once it has started.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (CommandLine().rfind(words[0], 0) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Sleeper() { End(); }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    DWORD Id() const { return static_cast<DWORD>(pid_); }
    void End() {
        // Makes a second call harmless, as when the destructor follows an explicit End. Without it
        // kill would be given -1, which signals every process the user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The wait before this reaps the process, so its entry in /proc is gone when End returns
        // and the number is no longer ours to use.
        pid_ = -1;
    }

private:
    // The pointers lead into the given strings and own nothing. The closing null is how
    // posix_spawnp finds the end of the arguments and of the environment.
    static std::vector<char*> Pointers(std::vector<std::string>& words) {
        std::vector<char*> pointers;
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        return pointers;
    }
    // Gives an empty text if the file cannot be opened, so the waiting loop simply tries again.
    std::string CommandLine() const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/cmdline", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    pid_t pid_ = -1;
};

// A link named as a program, to sleep, in a folder of its own.
class ProgramLink {
public:
    explicit ProgramLink(const std::string& name) : path_(folder_.Native(name).string()) {
        fs::create_symlink("/bin/sleep", path_);
    }
    const std::string& Path() const { return path_; }

private:
    Testing::TempTree folder_;
    std::string path_;
};

// The snapshot entry of a process, found by its number.
std::optional<PROCESSENTRY32> Listed(DWORD processId) {
    const HANDLE snapshot = Sys::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    std::optional<PROCESSENTRY32> found;
    PROCESSENTRY32 entry{};
    // The size must be set before the first call; an entry with another size is refused with
    // ERROR_BAD_LENGTH.
    entry.dwSize = sizeof entry;
    for (BOOL listed = Sys::Process32First(snapshot, &entry); listed; listed = Sys::Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == processId) found = entry;
    // The loop goes on after a match so that it reaches the end of the list, where this error
    // tells a finished walk from a broken one.
    EXPECT_EQ(Sys::GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(Sys::CloseHandle(snapshot));
    return found;
}

// Returns nullopt when the call fails and leaves the last error for the caller to check.
std::optional<std::string> ImagePath(HANDLE process) {
    char path[MAX_PATH * 2];
    // Holds the room in the buffer on the way in and the length without the closing zero on the
    // way out.
    DWORD size = sizeof path;
    if (!Sys::QueryFullProcessImageNameA(process, 0, path, &size)) return std::nullopt;
    EXPECT_EQ(size, std::char_traits<char>::length(path));
    return std::string(path, size);
}

TEST(Processes, ATerminalUnderWineIsListedWithItsProgramPath) {
    const ProcessTree tree;
    const std::uint32_t openBefore = Sys::OpenFiles();
    const ProgramLink link("terminal.exe");
    const Sleeper terminal({kTerminal}, {"WINEPREFIX=" + tree.Text("prefix")}, link.Path());

    const std::optional<PROCESSENTRY32> entry = Listed(terminal.Id());
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->szExeFile, "terminal.exe");
    const HANDLE process = Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, terminal.Id());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(ImagePath(process), tree.DriveZ("prefix\\" + kInstallation + "\\terminal.exe"));
    EXPECT_TRUE(Sys::CloseHandle(process));
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
}

// The command line here is a bare word and no path to a terminal, so the listing shows the plain
// name sleep.
TEST(Processes, AnotherProgramIsListedByTheNameTheSystemKeeps) {
    const Sleeper other({"sleep"}, {});
    const std::optional<PROCESSENTRY32> entry = Listed(other.Id());
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->szExeFile, "sleep");
}

// Where /proc is the machine's own, process 2 is kthreadd, the kernel's own thread that starts all
// others; the snapshot passes over it and its children, and still lists a program started now.
TEST(Processes, TheKernelsOwnThreadsAreNotListed) {
    std::ifstream starter("/proc/2/comm");
    std::string name;
    if (!std::getline(starter, name) || name != "kthreadd") GTEST_SKIP() << "process 2 is not kthreadd here";
    std::ifstream childrenFile("/proc/2/task/2/children");
    DWORD child = 0;
    ASSERT_TRUE(childrenFile >> child) << "kthreadd has no children listed";
    const Sleeper other({"sleep"}, {});

    EXPECT_EQ(Listed(2), std::nullopt);
    EXPECT_EQ(Listed(child), std::nullopt);
    EXPECT_TRUE(Listed(other.Id()));
}

struct NameCase {
    const char* name;
    const char* program;  // the process's short name is this one's, cut to 15 bytes
    std::string firstWord;
    const char* listed;
};

// The command line is read only where the short name could hide a Windows program's name.
TEST(Processes, AWindowsProgramIsListedByItsWholeName) {
    const std::vector<NameCase> cases = {
        {"named after its exe", "terminal.exe", kTerminal, "terminal.exe"},
        {"a short name cut", "metaeditor-build.exe", "C:\\MT4\\metaeditor-build.exe", "metaeditor-build.exe"},
        {"another short name", "sleep", kTerminal, "sleep"},
    };
    for (const NameCase& tried : cases) {
        SCOPED_TRACE(tried.name);
        const ProgramLink link(tried.program);
        const Sleeper process({tried.firstWord}, {}, link.Path());
        const std::optional<PROCESSENTRY32> entry = Listed(process.Id());
        ASSERT_TRUE(entry);
        EXPECT_STREQ(entry->szExeFile, tried.listed);
    }
}

TEST(Processes, AProcessThatEndedIsPassedOver) {
    Sleeper ending({kTerminal}, {"HOME=/nowhere"});
    const HANDLE process = Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ending.Id());
    ASSERT_NE(process, nullptr);
    // Kept aside because End sets the stored number to -1.
    const DWORD id = ending.Id();
    ending.End();

    // The handle was opened while the process lived; it can still be closed afterwards, but no
    // longer gives a path.
    EXPECT_EQ(ImagePath(process), std::nullopt);
    EXPECT_NE(Sys::GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(Sys::CloseHandle(process));
    // OpenProcess reports failure with a null handle, whereas the snapshot call uses
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id), nullptr);
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Listed(id), std::nullopt);
}

TEST(Processes, TooSmallABufferIsRefused) {
    const Sleeper terminal({"/opt/MetaTrader 4/terminal.exe"}, {});
    const HANDLE process = Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, terminal.Id());
    // The Unix path alone has 30 characters, so 8 bytes cannot hold the answer.
    char path[8];
    DWORD size = sizeof path;
    EXPECT_FALSE(Sys::QueryFullProcessImageNameA(process, 0, path, &size));
    EXPECT_EQ(Sys::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(Sys::CloseHandle(process));
}

TEST(Processes, ClosedHandlesAreNoLongerValid) {
    const HANDLE snapshot = Sys::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // The test's own process is sure to exist, so the failures below can only come from the closed
    // handle.
    const HANDLE process = Sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(::getpid()));
    ASSERT_TRUE(Sys::CloseHandle(snapshot));
    ASSERT_TRUE(Sys::CloseHandle(process));

    PROCESSENTRY32 entry{};
    // A correct size keeps ERROR_BAD_LENGTH out of the way of the handle error wanted here.
    entry.dwSize = sizeof entry;
    EXPECT_FALSE(Sys::Process32First(snapshot, &entry));
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ImagePath(process), std::nullopt);
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(Sys::CloseHandle(snapshot));
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Processes, AnEntryOfTheWrongSizeIsRefused) {
    const HANDLE snapshot = Sys::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // One byte short is already enough for a refusal, and the snapshot can still be closed
    // normally afterwards.
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Sys::Process32First(snapshot, &entry));
    EXPECT_EQ(Sys::GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_TRUE(Sys::CloseHandle(snapshot));
}

}  // namespace
