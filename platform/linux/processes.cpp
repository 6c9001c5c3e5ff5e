// The process calls of the layer (processes.h). A snapshot takes the list of /proc whole when it
// is made, as a Windows snapshot is, but for the kernel's own threads; a process handle stands for
// a process number, and its program path is read from /proc when it is asked for.
#include "processes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "errors.h"
#include "../threads.h"
#include "path_map.h"
#include "wine_prefix.h"

namespace Linux {
namespace {

// ---- What /proc tells -----------------------------------------------------------------------

std::string ProcessFolder(DWORD processId) { return "/proc/" + std::to_string(processId); }

// A /proc file whole; its size shows only as it is read. None, errno telling why, when the
// process has gone or its owner keeps the file from us.
std::optional<std::string> ReadWhole(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            return std::nullopt;
        }
    }
    ::close(descriptor);
    return bytes;
}

// The words of a NUL-separated /proc file. Wine leaves NULs behind the command line it shortened.
std::vector<std::string> Words(const std::string& bytes) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    while (!words.empty() && words.back().empty()) words.pop_back();
    return words;
}

std::optional<std::vector<std::string>> ReadWords(const std::string& path) {
    const std::optional<std::string> bytes = ReadWhole(path);
    if (!bytes) return std::nullopt;
    return Words(*bytes);
}

std::optional<std::string> LinkTarget(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    return target.string();
}

// None, errno telling why, when the process has gone.
std::optional<ProcessFacts> ReadFacts(DWORD processId) {
    const std::string folder = ProcessFolder(processId);
    std::optional<std::vector<std::string>> commandLine = ReadWords(folder + "/cmdline");
    if (!commandLine) return std::nullopt;
    return ProcessFacts{std::move(*commandLine), ReadWords(folder + "/environ"), LinkTarget(folder + "/cwd"),
                        LinkTarget(folder + "/exe")};
}

// ---- Where the program is -------------------------------------------------------------------

bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool NamesWindowsProgram(std::string_view word) {
    constexpr std::string_view kExtension = ".exe";
    return word.size() > kExtension.size() &&
           EqualIgnoringAsciiCase(word.substr(word.size() - kExtension.size()), kExtension);
}

// The last name of a Windows or Unix path.
std::string_view LastName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// wine, wine64 or wine-preloader, by whatever path.
bool IsWineLoader(std::string_view word) { return LastName(word).starts_with("wine"); }

std::optional<std::string> Variable(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

// A relative word is taken from the current folder, with Windows separators as Wine takes them.
std::optional<std::string> RelativeProgramFile(std::string_view word, const ProcessFacts& process) {
    if (!process.currentFolder) return std::nullopt;
    std::string path(word);
    std::replace(path.begin(), path.end(), '\\', '/');
    return Child(*process.currentFolder, path);
}

std::optional<std::string> ProgramFileAsStarted(const ProcessFacts& process) {
    const std::optional<std::string_view> word = WindowsProgramWord(process.commandLine);
    if (!word) return process.executable;
    if (HasDriveLetter(*word)) {
        if (!process.environment) return std::nullopt;
        const std::optional<std::string> prefix = WinePrefixOf(*process.environment);
        if (!prefix) return std::nullopt;
        return DrivePathInPrefix(*prefix, *word);
    }
    if (word->starts_with('/')) return std::string(*word);
    return RelativeProgramFile(*word, process);
}

// Links resolved as far as the path exists, the rest written in its plain form.
std::string Resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
}

// The kernel keeps a process's short name in 15 bytes, cutting a longer one.
constexpr std::size_t kLongestShortName = 15;

// The name the kernel keeps, which it gives whole in one read; none, errno telling why, when the
// process has gone.
std::optional<std::string> ShortName(DWORD processId) {
    const int descriptor = ::open((ProcessFolder(processId) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    char buffer[64];
    ssize_t got = 0;
    do {
        got = ::read(descriptor, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    if (got < 0) return std::nullopt;
    std::string name(buffer, static_cast<std::size_t>(got));
    if (name.ends_with('\n')) name.pop_back();
    return name;
}

// Wine 8.0: a Windows program's process is named after its exe, the last name of the path it was
// started by, so only a short name that is a Windows program's, is cut, or is still the Wine
// loader's can hide one; the command line of any other process is not read.
bool MayHideWindowsProgram(std::string_view shortName) {
    return NamesWindowsProgram(shortName) || shortName.size() == kLongestShortName || IsWineLoader(shortName);
}

// The name a snapshot shows: the Windows program's, else the one the kernel keeps. None when the
// process has gone.
std::optional<std::string> ShownName(DWORD processId) {
    const std::optional<std::string> shortName = ShortName(processId);
    if (!shortName) return std::nullopt;
    if (MayHideWindowsProgram(*shortName)) {
        const std::optional<std::vector<std::string>> commandLine = ReadWords(ProcessFolder(processId) + "/cmdline");
        if (!commandLine) return std::nullopt;
        if (const std::optional<std::string_view> word = WindowsProgramWord(*commandLine))
            return ProgramName(LastName(*word));
    }
    return ProgramName(*shortName);
}

// ---- Snapshots and process handles ----------------------------------------------------------

struct Snapshot {
    std::vector<PROCESSENTRY32> entries;
    std::size_t next = 0;
};

struct Process {
    DWORD id;
};

// A handle is its object's address: never 0, INVALID_HANDLE_VALUE or a file's handle value.
template <class Object>
class Objects {
public:
    HANDLE Add(std::unique_ptr<Object> object) {
        const std::lock_guard<std::mutex> guard(lock_);
        const HANDLE handle = object.get();
        objects_.emplace(handle, std::move(object));
        return handle;
    }
    Object* Find(HANDLE handle) {
        const std::lock_guard<std::mutex> guard(lock_);
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second.get();
    }
    bool Remove(HANDLE handle) {
        const std::lock_guard<std::mutex> guard(lock_);
        return objects_.erase(handle) > 0;
    }

private:
    std::mutex lock_;
    std::map<HANDLE, std::unique_ptr<Object>> objects_;
};

Objects<Snapshot>& Snapshots() {
    static Objects<Snapshot> snapshots;
    return snapshots;
}

Objects<Process>& Processes() {
    static Objects<Process> processes;
    return processes;
}

std::optional<DWORD> ProcessIdOf(std::string_view name) {
    const bool digits = std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (name.empty() || name.size() > 10 || !digits) return std::nullopt;
    const unsigned long long value = std::stoull(std::string(name));
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<DWORD>(value);
}

PROCESSENTRY32 EntryOf(DWORD processId, const std::string& name) {
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = processId;
    std::memcpy(entry.szExeFile, name.data(), std::min<std::size_t>(name.size(), MAX_PATH - 1));
    return entry;
}

// The process numbers of a /proc file that lists them, separated by spaces.
std::vector<DWORD> ProcessIdsIn(std::string_view text) {
    std::vector<DWORD> processIds;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (const std::optional<DWORD> processId = ProcessIdOf(text.substr(start, end - start)))
            processIds.push_back(*processId);
        start = end + 1;
    }
    return processIds;
}

// kthreadd starts every thread of the kernel's own and is process 2 where /proc is the machine's.
constexpr DWORD kKernelThreadStarter = 2;
// PF_KTHREAD, which only the kernel sets, in the flags of /proc/N/stat.
constexpr unsigned long kKernelThreadFlag = 0x00200000;

// Whether a process is one of the kernel's own threads. The flags are the seventh field behind
// the name in parentheses, which may hold spaces and parentheses of its own.
bool IsKernelThread(DWORD processId) {
    const std::optional<std::string> stat = ReadWhole(ProcessFolder(processId) + "/stat");
    const std::size_t nameEnd = stat ? stat->rfind(')') : std::string::npos;
    if (nameEnd == std::string::npos) return false;
    const char* field = stat->c_str() + nameEnd + 1;
    for (int skipped = 0; skipped < 6 && field; ++skipped) field = std::strchr(field + 1, ' ');
    return field && (std::strtoul(field, nullptr, 10) & kKernelThreadFlag) != 0;
}

// The kernel's own threads run no program, and a machine runs a hundred or more of them (168 of
// the 185 processes of the benchmark's machine): a snapshot passes them over without a look at
// each. They are kthreadd and its children, beside which are only the helper programs the
// kernel itself starts (a module loader, a core dump handler), no terminal among them. In a
// container's own process numbers, process 2 is one of the container's programs, and none is
// passed over.
std::vector<DWORD> KernelThreads() {
    if (!IsKernelThread(kKernelThreadStarter)) return {};
    const std::string starter = ProcessFolder(kKernelThreadStarter);
    std::vector<DWORD> threads = ProcessIdsIn(ReadWhole(starter + "/task/2/children").value_or(std::string()));
    threads.push_back(kKernelThreadStarter);
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The process numbers of /proc now, but the kernel's own threads.
std::optional<std::vector<DWORD>> ProcessIds() {
    const FolderListing listing = ListingOf("/proc");
    if (!listing) return std::nullopt;
    const std::vector<DWORD> kernelThreads = KernelThreads();
    std::vector<DWORD> processIds;
    while (const dirent* found = ::readdir(listing.get())) {
        const std::optional<DWORD> processId = ProcessIdOf(found->d_name);
        if (processId && !std::binary_search(kernelThreads.begin(), kernelThreads.end(), *processId))
            processIds.push_back(*processId);
    }
    return processIds;
}

// Each name costs a few opens of /proc, a few microseconds each, and a machine runs hundreds of
// processes: the names are read on a few threads, each taking this many processes at least.
constexpr std::size_t kNamesPerThread = 32;
constexpr std::size_t kMostThreads = 8;

// The processes of /proc now; one that ends while it is listed is passed over.
std::optional<std::vector<PROCESSENTRY32>> ListProcesses() {
    const std::optional<std::vector<DWORD>> processIds = ProcessIds();
    if (!processIds) return std::nullopt;
    std::vector<std::optional<std::string>> names(processIds->size());
    std::atomic<bool> outOfMemory = false;
    const std::size_t threads =
        std::clamp<std::size_t>(processIds->size() / kNamesPerThread, 1, Threads::Available(kMostThreads));
    Threads::ForkJoin(threads, [&](std::size_t thread) {
        const Threads::Range chunk = Threads::ChunkOf(thread, threads, processIds->size());
        try {
            for (std::size_t index = chunk.first; index < chunk.last; ++index)
                names[index] = ShownName((*processIds)[index]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory) {
        errno = ENOMEM;
        return std::nullopt;
    }
    std::vector<PROCESSENTRY32> entries;
    for (std::size_t index = 0; index < processIds->size(); ++index)
        if (names[index]) entries.push_back(EntryOf((*processIds)[index], *names[index]));
    return entries;
}

BOOL NextEntry(HANDLE snapshotHandle, LPPROCESSENTRY32 entry, bool first) {
    Snapshot* const snapshot = Snapshots().Find(snapshotHandle);
    if (!snapshot) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
        ::SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first) snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) {
        ::SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = snapshot->entries[snapshot->next++];
    return TRUE;
}

}  // namespace

std::optional<std::string_view> WindowsProgramWord(const std::vector<std::string>& commandLine) {
    if (commandLine.empty()) return std::nullopt;
    if (NamesWindowsProgram(commandLine[0])) return commandLine[0];
    if (commandLine.size() > 1 && IsWineLoader(commandLine[0]) && NamesWindowsProgram(commandLine[1]))
        return commandLine[1];
    return std::nullopt;
}

std::optional<std::string> WinePrefixOf(const std::vector<std::string>& environment) {
    return PrefixNamedBy(Variable(environment, "WINEPREFIX"), Variable(environment, "HOME"));
}

std::optional<std::string> ProgramFile(const ProcessFacts& process) {
    const std::optional<std::string> file = ProgramFileAsStarted(process);
    if (!file) return std::nullopt;
    return Resolved(*file);
}

bool CloseProcessObject(HANDLE handle) { return Snapshots().Remove(handle) || Processes().Remove(handle); }

}  // namespace Linux

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::optional<std::vector<PROCESSENTRY32>> entries = Linux::ListProcesses();
    if (!entries) {
        Linux::SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    return Linux::Snapshots().Add(std::make_unique<Linux::Snapshot>(Linux::Snapshot{std::move(*entries)}));
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Linux::NextEntry(snapshot, entry, true); }

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Linux::NextEntry(snapshot, entry, false); }

// Windows refuses a process number that no process has with ERROR_INVALID_PARAMETER.
HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    struct stat status {};
    if (::stat(Linux::ProcessFolder(processId).c_str(), &status) != 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Linux::Processes().Add(std::make_unique<Linux::Process>(Linux::Process{processId}));
}

BOOL QueryFullProcessImageNameA(HANDLE processHandle, DWORD, LPSTR path, PDWORD size) {
    const Linux::Process* const process = Linux::Processes().Find(processHandle);
    if (!process) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!path || !size) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<Linux::ProcessFacts> facts = Linux::ReadFacts(process->id);
    if (!facts) {
        Linux::SetLastErrorFromErrno();
        return FALSE;
    }
    // What is missing is what the process's owner keeps from other users.
    const std::optional<std::string> file = Linux::ProgramFile(*facts);
    if (!file) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::string programPath = Linux::ProgramPath(*file);
    if (programPath.size() >= *size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(path, programPath.c_str(), programPath.size() + 1);
    *size = static_cast<DWORD>(programPath.size());
    return TRUE;
}
