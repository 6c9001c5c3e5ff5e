// The layer's folder search: names on disk that no Windows name can be, names that differ only
// in case, the trailing dots and spaces Windows drops, and a search's life from its start to
// its close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/path_map.h"
#include "platform/sys.h"
#include "support/platform_texts.h"
#include "support/temp_tree.h"

namespace {

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class LinuxSearchTest : public testing::Test {
protected:
    Testing::TempTree tree_;
};

// Wine reports 123 here; Windows itself reports 267, which the layer follows.
TEST_F(LinuxSearchTest, AFileUsedAsAFolderIsNoFolderName) {
    tree_.MakeFile("file", "");
    EXPECT_EQ(Testing::SearchError(tree_.Path("file\\*")), ERROR_DIRECTORY);
}

std::vector<std::string> Listed(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return {"(error " + std::to_string(Sys::GetLastError()) + ")"};
    do names.emplace_back(entry.cFileName);
    while (Sys::FindNextFileA(search, &entry));
    Sys::FindClose(search);
    return names;
}

// Names that a Windows name cannot be are listed as Wine lists them, a backslash as '?', and a
// path through one of them finds nothing (error 123, as under Wine); ':' is found, as under Wine.
// A backslash in a name never separates: under Wine, history\..\..\victim\symbols.sel would be
// a file two folders above history.
TEST_F(LinuxSearchTest, NamesNoWindowsNameCanBeAreListedButNeverReached) {
    tree_.MakeFile("victim", "outside");
    for (const char* name : {"a\"b", "a*b", "c\x01x", "a:b", "..\\..\\victim", "\\"}) {
        std::filesystem::create_directories(tree_.Native("x\\y") / name);
        WriteFileBytes(tree_.Native("x\\y") / name / "victim", "inside");
    }
    const std::vector<std::string> expected = {".", "..", "..?..?victim", "a\"b", "a*b", "a:b", "c\x01x", "?"};
    EXPECT_EQ(Listed(tree_.Path("x\\y\\*")), expected);
    for (const std::string& shown : expected) {
        if (shown == "." || shown == "..") continue;
        const std::string file = tree_.Path("x\\y\\" + shown + "\\victim");
        EXPECT_EQ(Testing::OpenError(file), shown == "a:b" ? 0 : ERROR_INVALID_NAME) << shown;
        EXPECT_EQ(Testing::SearchError(file), shown == "a:b" ? 0 : ERROR_INVALID_NAME) << shown;
    }
    EXPECT_EQ(tree_.ReadFile("victim"), "outside");
}

// Wine 8.0: a search for a last name holding a quote, '<', '>', '|' or a control character finds
// that name as it stands, while '*' and '?' are wildcards there, as in any pattern; no path leads
// through any of them (above).
TEST_F(LinuxSearchTest, ALastNameNoWindowsNameCanBeIsFoundAsItStands) {
    for (const char* name : {"a\"b", "a<b", "a>b", "a|b", "tab\tx", "a*b", "a?b", "ab"}) tree_.MakeFolder(name);
    for (const char* name : {"a\"b", "a<b", "a>b", "a|b", "tab\tx"})
        EXPECT_EQ(Listed(tree_.Path(name)), std::vector<std::string>{name}) << name;
    const std::vector<std::string> wildcards = {"a\"b", "a*b", "a<b", "a>b", "a?b", "a|b"};
    EXPECT_EQ(Listed(tree_.Path("a?b")), wildcards);
    EXPECT_EQ(Listed(tree_.Path("a*b")), (std::vector<std::string>{"a\"b", "a*b", "a<b", "a>b", "a?b", "ab", "a|b"}));
}

// Of names that differ only in case, the one with the very bytes asked for is found, else the
// first in the folder's own order; in a listing the capitals come first.
TEST_F(LinuxSearchTest, NamesThatDifferOnlyInCase) {
    for (const char8_t* name : {u8"zeta", u8"ZETA", u8"Zeta", u8"ёж", u8"ЁЖ"})
        std::filesystem::create_directory(tree_.Native() / std::filesystem::path(name));
    EXPECT_EQ(Listed(tree_.Path("*")), (std::vector<std::string>{".", "..", "ZETA", "Zeta", "zeta", "ЁЖ", "ёж"}));
    for (const char* name : {"zeta", "ZETA", "Zeta", "ёж", "ЁЖ"})
        EXPECT_EQ(Listed(tree_.Path() + "\\" + name), std::vector<std::string>{name});
    const std::vector<std::string> found = Listed(tree_.Path() + "\\zEtA");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == "zeta" || found[0] == "ZETA" || found[0] == "Zeta") << found[0];
}

// As Windows takes paths apart (measured under Wine): a folder's name loses one trailing dot, the
// last name all its trailing dots and spaces, whatever stands on disk.
TEST_F(LinuxSearchTest, TrailingDotsAreDroppedAsWindowsDropsThem) {
    for (const char* folder : {"Demo", "trail.", "...", "sp "}) {
        tree_.MakeFolder(folder);
        tree_.MakeFile(std::string(folder) + "\\f", folder);
    }
    tree_.MakeFile("Demo\\f.", "dot");
    const struct {
        const char* path;
        const char* content;  // of the file opened; nullptr: none is
        DWORD error;
    } cases[] = {
        {"Demo.\\f", "Demo", 0},
        {"Demo\\f. .", "Demo", 0},
        {"Demo\\f.", "Demo", 0},
        {"Demo..\\f", nullptr, ERROR_PATH_NOT_FOUND},
        {"trail.\\f", nullptr, ERROR_PATH_NOT_FOUND},
        {"....\\f", "...", 0},
        {"...\\f", nullptr, ERROR_INVALID_NAME},
        {"sp \\f", "sp ", 0},
        {"sp\\f", nullptr, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Testing::OpenError(tree_.Path() + "\\" + c.path), c.error) << c.path;
        const std::optional<std::string> file = Linux::FileSystemPath(tree_.Path() + "\\" + c.path);
        if (c.content && file) {
            EXPECT_EQ(ReadFileBytes(*file), c.content) << c.path;
        }
    }
}

TEST_F(LinuxSearchTest, ASearchListsTheFolderAsItWasWhenItStarted) {
    tree_.MakeFolder("a");
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA((tree_.Path() + "\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    tree_.MakeFolder("b");
    std::string names = entry.cFileName;
    while (Sys::FindNextFileA(search, &entry)) names += std::string(" ") + entry.cFileName;
    EXPECT_EQ(names, ". .. a");
    EXPECT_TRUE(Sys::FindClose(search));
}

TEST_F(LinuxSearchTest, AClosedSearchIsAnInvalidHandle) {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = Sys::FindFirstFileA((tree_.Path() + "\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Sys::CloseHandle(search)) << "a search is not a file";
    ASSERT_TRUE(Sys::FindClose(search));
    EXPECT_FALSE(Sys::FindNextFileA(search, &entry));
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(Sys::FindClose(search));
    EXPECT_EQ(Sys::GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
