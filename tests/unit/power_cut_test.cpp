// The power cut, as a model of what the disk may hold after it. One run's write of a symbols.sel is
// recorded call by call (the files made, written, flushed, removed and renamed, and the folders
// flushed); then, for every prefix of those calls, every state the disk may be left in is laid out
// and the next run is made on it. A write reaches the disk only with a flush of its file, or not at
// all, in part (torn at its 4 KiB pages) or whole; a file's new name, a removal and a rename reach
// it only with a flush of their folder. Whatever the state, the next runs must leave the list
// either as it was or sorted, every record kept, and show no false box. The run may start from a
// list cut in an earlier write, which it puts back from the backup first. A flush of a file is taken
// to make its data durable and nothing else, as under Wine (an fsync of the file alone): a new
// name is durable only once its folder is flushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/journal.h"
#include "app/records_digest.h"
#include "app/symbol_file.h"
#include "platform/sys.h"
#include "support/failure_texts.h"
#include "support/rewrite_check.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

constexpr std::size_t kPage = 4096;

// One call that changes what the disk may come to hold.
struct Step {
    enum Kind { Create, Write, Flush, FlushFolder, Remove, Rename } kind;
    std::string name = {};  // the file's name in the server folder
    std::string other = {};  // the new name of a rename
    std::uint64_t offset = 0;
    std::string bytes = {};
};

// ---- Recording the run's calls --------------------------------------------------------------------

std::vector<Step> steps;
std::string folderPath;  // the server folder, as the program writes it
std::map<HANDLE, std::string> namesByHandle;
std::set<HANDLE> folderHandles;

std::optional<std::string> NameIn(const std::string& path) {
    if (!path.starts_with(folderPath + "\\")) return std::nullopt;
    return path.substr(folderPath.size() + 1);
}

HANDLE WINAPI RecordCreate(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE templateFile) {
    const HANDLE file = Sys::RealCalls().CreateFileA(path, access, share, security, disposition, flags, templateFile);
    if (file == INVALID_HANDLE_VALUE) return file;
    const DWORD error = Sys::GetLastError();
    if (path == folderPath) {
        folderHandles.insert(file);
    } else if (const std::optional<std::string> name = NameIn(path)) {
        namesByHandle[file] = *name;
        if (disposition != OPEN_EXISTING && error != ERROR_ALREADY_EXISTS) steps.push_back({.kind = Step::Create, .name = *name});
    }
    Sys::SetLastError(error);
    return file;
}

BOOL WINAPI RecordWrite(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    const DWORD offset = Sys::RealCalls().SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    const BOOL done = Sys::RealCalls().WriteFile(file, buffer, count, written, overlapped);
    if (done && namesByHandle.contains(file))
        steps.push_back({.kind = Step::Write,
                         .name = namesByHandle[file],
                         .offset = offset,
                         .bytes = std::string(static_cast<const char*>(buffer), written ? *written : count)});
    return done;
}

BOOL WINAPI RecordFlush(HANDLE file) {
    const BOOL done = Sys::RealCalls().FlushFileBuffers(file);
    if (done && folderHandles.contains(file)) steps.push_back({.kind = Step::FlushFolder});
    if (done && namesByHandle.contains(file)) steps.push_back({.kind = Step::Flush, .name = namesByHandle[file]});
    return done;
}

BOOL WINAPI RecordRemove(LPCSTR path) {
    const BOOL done = Sys::RealCalls().DeleteFileA(path);
    if (done)
        if (const std::optional<std::string> name = NameIn(path)) steps.push_back({.kind = Step::Remove, .name = *name});
    return done;
}

BOOL WINAPI RecordRename(LPCSTR from, LPCSTR to, DWORD flags) {
    const BOOL done = Sys::RealCalls().MoveFileExA(from, to, flags);
    const std::optional<std::string> fromName = NameIn(from);
    const std::optional<std::string> toName = NameIn(to);
    if (done && fromName && toName) steps.push_back({.kind = Step::Rename, .name = *fromName, .other = *toName});
    return done;
}

BOOL WINAPI RecordClose(HANDLE object) {
    namesByHandle.erase(object);
    folderHandles.erase(object);
    return Sys::RealCalls().CloseHandle(object);
}

Testing::Thrown Sort(const Testing::TempTree& tree) {
    Utils::FileHdd file;
    SymbolList working;
    SymbolList ordered;
    return Testing::CatchThrown([&] { SortSymbolFile(tree.Path("S"), Testing::TraceFor(false), file, working, ordered); });
}

std::vector<Step> RecordedSort(const Testing::TempTree& tree) {
    const Sys::Calls saved = Sys::Table();
    steps.clear();
    folderPath = tree.Path("S");
    Sys::Table().CreateFileA = RecordCreate;
    Sys::Table().WriteFile = RecordWrite;
    Sys::Table().FlushFileBuffers = RecordFlush;
    Sys::Table().DeleteFileA = RecordRemove;
    Sys::Table().MoveFileExA = RecordRename;
    Sys::Table().CloseHandle = RecordClose;
    const Testing::Thrown thrown = Sort(tree);
    Sys::Table() = saved;
    EXPECT_FALSE(thrown.text || thrown.charPointer) << thrown.text.value_or("");
    return steps;
}

// ---- What the disk may hold ---------------------------------------------------------------------

struct Pending {
    std::uint64_t offset;
    std::string bytes = {};
};

// A file's bytes as the disk surely has them, and the writes since its last flush.
struct Contents {
    std::string durable;
    std::vector<Pending> pending;
};

// Which of a file's pending writes reach the disk: the first `whole` of them, then the pages of the
// next one that `torn` lets through (none when it is empty).
struct Reached {
    std::size_t whole;
    std::vector<bool (*)(std::size_t page, std::size_t pages)> torn;
};

void Apply(std::string& bytes, std::uint64_t offset, const std::string& written, std::size_t from, std::size_t to) {
    const std::size_t end = static_cast<std::size_t>(offset) + to;
    if (bytes.size() < end) bytes.resize(end, '\0');
    std::copy(written.begin() + static_cast<std::ptrdiff_t>(from), written.begin() + static_cast<std::ptrdiff_t>(to),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + from));
}

std::string BytesAfter(const Contents& contents, std::size_t whole, bool (*torn)(std::size_t, std::size_t)) {
    std::string bytes = contents.durable;
    for (std::size_t index = 0; index < whole; ++index)
        Apply(bytes, contents.pending[index].offset, contents.pending[index].bytes, 0,
              contents.pending[index].bytes.size());
    if (!torn || whole >= contents.pending.size()) return bytes;
    const Pending& write = contents.pending[whole];
    // The pages of the file the write covers; a torn write leaves the file its whole new size.
    const std::size_t first = static_cast<std::size_t>(write.offset) / kPage;
    const std::size_t last = static_cast<std::size_t>(write.offset + write.bytes.size() - 1) / kPage;
    if (bytes.size() < write.offset + write.bytes.size()) bytes.resize(write.offset + write.bytes.size(), '\0');
    for (std::size_t page = first; page <= last; ++page) {
        if (!torn(page - first, last - first + 1)) continue;
        const std::size_t from = std::max<std::size_t>(page * kPage, write.offset) - write.offset;
        const std::size_t to = std::min<std::size_t>((page + 1) * kPage, write.offset + write.bytes.size()) - write.offset;
        Apply(bytes, write.offset, write.bytes, from, to);
    }
    return bytes;
}

bool FirstPageOnly(std::size_t page, std::size_t) { return page == 0; }
bool AllButTheFirstPage(std::size_t page, std::size_t) { return page != 0; }
bool EveryOtherPage(std::size_t page, std::size_t) { return page % 2 == 0; }
bool AllButTheLastPage(std::size_t page, std::size_t pages) { return page + 1 < pages; }

constexpr bool (*kTorn[])(std::size_t, std::size_t) = {FirstPageOnly, AllButTheFirstPage, EveryOtherPage,
                                                        AllButTheLastPage};

// The ways a file's pending writes may have reached the disk: none, the first of them, ..., all of
// them, and each torn at its pages after the ones before it.
std::vector<std::string> PossibleBytes(const Contents& contents) {
    std::set<std::string> possible;
    for (std::size_t whole = 0; whole <= contents.pending.size(); ++whole) {
        possible.insert(BytesAfter(contents, whole, nullptr));
        if (whole < contents.pending.size())
            for (const auto torn : kTorn) possible.insert(BytesAfter(contents, whole, torn));
    }
    return {possible.begin(), possible.end()};
}

// The folder's names and the files they lead to (by number), as the disk surely has them and as
// the run left them, with the changes of names since the folder's last flush.
struct Disk {
    std::map<int, Contents> files;
    std::map<std::string, int> durableNames;
    std::vector<Step> pendingNames;  // creations, removals and renames, in order
    int nextFile = 0;

    explicit Disk(const std::map<std::string, std::string>& start) {
        for (const auto& [name, bytes] : start) {
            files[nextFile] = {bytes, {}};
            durableNames[name] = nextFile++;
        }
    }

    // The names after the first `count` of the changes since the last flush of the folder.
    std::map<std::string, int> NamesAfter(std::size_t count) {
        std::map<std::string, int> names = durableNames;
        for (std::size_t index = 0; index < count; ++index) {
            const Step& change = pendingNames[index];
            if (change.kind == Step::Create) names[change.name] = FileMadeBy(index);
            if (change.kind == Step::Remove) names.erase(change.name);
            if (change.kind == Step::Rename && names.contains(change.name)) {
                names[change.other] = names[change.name];
                names.erase(change.name);
            }
        }
        return names;
    }
    std::map<std::string, int> Names() { return NamesAfter(pendingNames.size()); }

    int FileMadeBy(std::size_t change) const { return madeBy.at(change); }
    std::map<std::size_t, int> madeBy;

    void Take(const Step& step) {
        switch (step.kind) {
        case Step::Create:
            madeBy[pendingNames.size()] = nextFile;
            files[nextFile++] = {};
            pendingNames.push_back(step);
            break;
        case Step::Remove:
        case Step::Rename:
            pendingNames.push_back(step);
            break;
        case Step::Write:
            files[Names().at(step.name)].pending.push_back({step.offset, step.bytes});
            break;
        case Step::Flush: {
            Contents& contents = files[Names().at(step.name)];
            contents.durable = BytesAfter(contents, contents.pending.size(), nullptr);
            contents.pending.clear();
            break;
        }
        case Step::FlushFolder:
            durableNames = Names();
            pendingNames.clear();
            madeBy.clear();
            break;
        }
    }

    // Every state the disk may be found in: each prefix of the changes of names, and for each file
    // still named, each way its writes may have reached the disk.
    std::set<std::map<std::string, std::string>> States() {
        std::set<std::map<std::string, std::string>> states;
        for (std::size_t count = 0; count <= pendingNames.size(); ++count) {
            std::vector<std::map<std::string, std::string>> partial = {{}};
            for (const auto& [name, file] : NamesAfter(count)) {
                std::vector<std::map<std::string, std::string>> longer;
                for (const std::string& bytes : PossibleBytes(files[file]))
                    for (std::map<std::string, std::string> state : partial) {
                        state[name] = bytes;
                        longer.push_back(std::move(state));
                    }
                partial = std::move(longer);
            }
            states.insert(partial.begin(), partial.end());
        }
        return states;
    }
};

std::map<std::string, std::string> FolderNow(const Testing::TempTree& tree) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tree.Native("S")))
        files[entry.path().filename().string()] = tree.ReadFile("S\\" + entry.path().filename().string());
    return files;
}

void LayOut(const Testing::TempTree& tree, const std::map<std::string, std::string>& state) {
    std::filesystem::remove_all(tree.Native("S"));
    tree.MakeFolder("S");
    for (const auto& [name, bytes] : state) tree.MakeFile("S\\" + name, bytes);
}

// ---- The model's cases --------------------------------------------------------------------------

std::string StateText(const std::map<std::string, std::string>& state, const std::string& original,
                      const std::string& sorted) {
    std::string text;
    for (const auto& [name, bytes] : state)
        text += " " + name + (bytes == original ? " (as read)" : bytes == sorted ? " (sorted)" : "") + " of " +
                std::to_string(bytes.size()) + " bytes;";
    return text;
}

// 90 records: the file's records and the backup's each span three pages.
SymbolList ManyRecords() {
    SymbolList records;
    for (int index = 0; index < 90; ++index) {
        const std::string name = "N" + std::to_string((index * 37) % 90);
        records.push_back(Testing::MakeRecord(name, static_cast<std::uint8_t>(index + 1)));
    }
    return records;
}

// What is wrong with what the next runs make of a state: nothing, when the first one sorts the list,
// or shows that the backup was never finished and leaves the list as it was for the one after.
std::string FaultOfTheNextRuns(const Testing::TempTree& tree, const std::string& original, const std::string& sorted) {
    const std::string path = tree.Path("S\\symbols.sel");
    const Testing::Thrown first = Sort(tree);
    if (first.charPointer) return "the next run showed " + *first.charPointer;
    if (first.text) {
        if (*first.text != Testing::KeptBackupText(true, path, path + ".partial-backup"))
            return "the next run showed " + *first.text;
        if (tree.ReadFile("S\\symbols.sel") != original) return "the list was changed under a partial backup";
        const Testing::Thrown second = Sort(tree);
        if (second.text) return "the run after it showed " + *second.text;
    }
    return tree.ReadFile("S\\symbols.sel") == sorted ? "" : "and the list lost records";
}

// What the run starts from: a list as the terminal wrote it, or one a killed run left cut in its
// write, with that run's finished backup beside it, which the run puts back before it sorts.
struct Start {
    const char* name;
    bool cutWithItsBackup;
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class PowerCut : public testing::TestWithParam<Start> {};

std::string FinishedBackupOf(const std::string& original) {
    const SymbolList records = Testing::RecordsOf(original);
    return Testing::RecordBytes(records) +
           TrailerBytes({static_cast<std::uint32_t>(records.size()), original.size(), RecordsDigest(records),
                         RecordsDigest(Testing::RecordsOf(Testing::SortedFileBytes(original)))});
}

TEST_P(PowerCut, AtAnyCallOfTheWriteLeavesTheListAsItWasOrSortedOnceTheNextRunsHaveBeen) {
    const std::string original = Testing::SymbolFileBytes(ManyRecords(), "tail");
    const std::string sorted = Testing::SortedFileBytes(original);
    const Testing::TempTree tree;
    if (GetParam().cutWithItsBackup) {
        constexpr std::size_t kWritten = 4 + 5000;  // into the list's second page
        Testing::MakeSymbolFile(tree, "S", sorted.substr(0, kWritten) + original.substr(kWritten));
        tree.MakeFile("S\\symbols.sel.sorting-backup", FinishedBackupOf(original));
    } else {
        Testing::MakeSymbolFile(tree, "S", original);
    }
    const std::map<std::string, std::string> start = FolderNow(tree);
    const std::vector<Step> recorded = RecordedSort(tree);
    ASSERT_FALSE(recorded.empty());

    std::size_t states = 0;
    std::vector<std::string> lost;  // what went wrong in which state
    for (std::size_t prefix = 0; prefix <= recorded.size(); ++prefix) {
        Disk disk(start);
        for (std::size_t index = 0; index < prefix; ++index) disk.Take(recorded[index]);
        for (const auto& state : disk.States()) {
            ++states;
            LayOut(tree, state);
            const std::string fault = FaultOfTheNextRuns(tree, original, sorted);
            if (!fault.empty())
                lost.push_back("after call " + std::to_string(prefix) + " of " + std::to_string(recorded.size()) +
                               ", with" + StateText(state, original, sorted) + " " + fault);
        }
    }
    EXPECT_GT(states, recorded.size());
    EXPECT_EQ(lost.size(), 0u) << "of " << states << " states the power cut may leave; the first: "
                               << (lost.empty() ? "" : lost.front());
}

INSTANTIATE_TEST_SUITE_P(Starts, PowerCut,
                         testing::Values(Start{"AList", false}, Start{"AListCutInItsWriteWithItsBackup", true}),
                         [](const testing::TestParamInfo<Start>& start) { return std::string(start.param.name); });

}  // namespace
