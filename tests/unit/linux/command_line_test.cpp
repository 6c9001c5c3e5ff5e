// The Linux program's command line and current folder as Wine gives them to the Windows program:
// words in code page 1251 with best fit, a folder word kept as typed unless it is a Linux path,
// and the current folder as Wine names it, or the Windows folder where Wine cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/temp_tree.h"

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(LinuxCommandLine, WordsReachTheProgramInCodePage1251WithBestFit) {
    const struct {
        std::string word;
        const char* read;
    } cases[] = {
        {Utf8(u8"Débug"), "Debug"},
        {Utf8(u8"ＤＥＢＵＧ"), "DEBUG"},
        {Utf8(u8"отладка"), "отладка"},
        {Utf8(u8"中文"), "?\?"},
        {"\xE2\x82" "debug", "?debug"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sys::CommandLineWord(c.word.c_str()), c.read) << c.word;
}

TEST(LinuxCommandLine, AWordBeginningWithASlashIsALinuxPathAndAnyOtherIsKeptAsTyped) {
    const struct {
        std::string word;
        std::string path;
    } cases[] = {
        {"/tmp/x", "Z:\\tmp\\x"},
        // A backslash in a Linux name is part of the name, shown as a search shows it.
        {"/tmp/history/..\\..\\outside\\victim", "Z:\\tmp\\history\\..?..?outside?victim"},
        {Utf8(u8"/tmp/Трейдер/a／b"), "Z:\\tmp\\Трейдер\\A_B~~L0O"},
        {Utf8(u8"/tmp/Ғалым/Jürgen"), "Z:\\tmp\\____~WVD\\J_RG~O11"},
        {"Z:/tmp/MetaTrader 4", "Z:/tmp/MetaTrader 4"},
        {Utf8(u8"Z:/tmp/Трейдер"), "Z:/tmp/Трейдер"},
        {"z:\\tmp\\x\\", "z:\\tmp\\x\\"},
        {"history/Demo", "history/Demo"},
        {Utf8(u8"Ｚ:／tmp"), "Z:/tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sys::FolderWordToPath(c.word.c_str()), c.path) << c.word;
}

std::string CurrentFolder() {
    char buffer[MAX_PATH] = {};
    return Sys::GetCurrentDirectoryA(MAX_PATH, buffer) != 0 ? buffer : "(failed)";
}

TEST(LinuxCommandLine, TheCurrentFolderIsNamedAsWineNamesIt) {
    const Testing::TempTree tree;
    const struct {
        std::u8string folder;  // below the tree
        std::string shown;     // after the tree's own path; empty for the Windows folder
    } cases[] = {
        {u8"a／b", "\\A_B~~L0O"},
        {u8"．．", "\\__~~~YY0"},
        {u8"Ғалым/Jürgen", "\\____~WVD\\J_RG~O11"},
        {u8"Трейдер", "\\Трейдер"},
        {u8"inner /x", "\\inner \\x"},
        {u8"a\\b", ""},
        {u8"end.", ""},
        {u8"end./x", ""},
        {u8"end ", ""},
    };
    for (const auto& c : cases) {
        const std::filesystem::path folder = tree.Native() / std::filesystem::path(c.folder);
        std::filesystem::create_directories(folder);
        const Testing::CurrentFolderGuard inside(folder);
        EXPECT_EQ(CurrentFolder(), c.shown.empty() ? "C:\\windows" : tree.Path() + c.shown)
            << reinterpret_cast<const char*>(c.folder.c_str());
    }
}

}  // namespace
