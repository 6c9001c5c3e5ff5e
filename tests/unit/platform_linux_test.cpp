// What only the Linux layer does: the Z: view of the file system, the final path of a file opened
// through a link, the terminal (transcoding, control bytes, key reads, giving it up), message
// boxes on standard error, broken pipes, the language of system texts, share modes between
// processes, closed standard streams at start and the signals held during a write. The Windows
// build has the real system for all of these, so this file is built on Linux only
// (tests/CMakeLists.txt).
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/symbol_file.h"
#include "platform/linux/path_map.h"
#include "platform/linux/process_start.h"
#include "platform/linux/terminal_text.h"
#include "platform/linux/transcode.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/platform_texts.h"
#include "support/share_cases.h"
#include "support/symbol_records.h"
#include "support/temp_tree.h"

namespace {

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// UTF-8 bytes whatever the execution character set: the sources' plain literals become code
// page 1251.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The file system path of a program path, or the error for which it names nothing.
struct Mapped {
    std::optional<std::string> path;
    DWORD error;
    bool operator==(const Mapped&) const = default;
};

void PrintTo(const Mapped& mapped, std::ostream* os) { *os << mapped.path.value_or("(none)") << " error " << mapped.error; }

std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

Mapped MappedOf(const std::string& programPath) {
    Sys::SetLastError(0);
    std::optional<std::string> path = Linux::FileSystemPath(programPath);
    return {std::move(path), path ? 0 : Sys::GetLastError()};
}

TEST(LinuxPaths, ProgramPathsMapToTheFileSystemByWindowsRulesWithZAsTheRoot) {
    const Testing::CurrentFolderGuard inTmp("/tmp");
    const struct {
        std::string program;
        Mapped mapped;
    } cases[] = {
        {"Z:\\tmp\\x", {"/tmp/x", 0}},
        {"z:\\tmp", {"/tmp", 0}},
        {"Z:\\", {"/", 0}},
        {"Z:", {"/tmp", 0}},  // the current folder of drive Z:
        {"\\tmp\\x", {"/tmp/x", 0}},
        {"x", {"/tmp/x", 0}},
        {"..\\x", {"/x", 0}},
        {"Z:/tmp//.\\x\\", {"/tmp/x", 0}},
        {"Z:\\tmp\\..\\..\\..\\x", {"/x", 0}},
        {"C:\\tmp", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"Z:\\no such folder\\x", {std::nullopt, ERROR_PATH_NOT_FOUND}},
        {"Z:\\tmp\\a\"b\\x", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\a|b", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\a?b\\x", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\tmp\\tab\tx", {std::nullopt, ERROR_INVALID_NAME}},
        {"Z:\\" + std::string(257, 'x'), {"/" + std::string(257, 'x'), 0}},
        {"Z:\\" + std::string(258, 'x'), {std::nullopt, ERROR_FILENAME_EXCED_RANGE}},
        // The limit counts the program's bytes, one a letter, not the twice as many of UTF-8.
        {"Z:\\" + std::string(257, 'я'), {"/" + Repeated(Utf8(u8"я"), 257), 0}},
        {"Z:\\" + std::string(258, 'я'), {std::nullopt, ERROR_FILENAME_EXCED_RANGE}},
    };
    for (const auto& c : cases) EXPECT_EQ(MappedOf(c.program), c.mapped) << c.program;
}

TEST(LinuxPaths, AFolderWordWithSlashesReadsAsUnderWineAndAnyWordInCodePage1251) {
    const struct {
        std::string word;
        const char* path;
    } cases[] = {
        {"/tmp/x", "Z:\\tmp\\x"},
        {"/", "Z:\\"},
        {"a/b", "a/b"},
        {"history", "history"},
        {"Z:\\tmp", "Z:\\tmp"},
        {Utf8(u8"/tmp/Трейдер/MetaTrader 4"), "Z:\\tmp\\Трейдер\\MetaTrader 4"},
        {Utf8(u8"Z:\\tmp\\Трейдер"), "Z:\\tmp\\Трейдер"},
        {Utf8(u8"Открытие-Демо"), "Открытие-Демо"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sys::FolderWordToPath(c.word.c_str()), c.path) << c.word;
}

TEST(LinuxPaths, TheCurrentFolderIsShownOnDriveZ) {
    const Testing::CurrentFolderGuard inTmp("/tmp");
    char buffer[260] = {};
    EXPECT_EQ(Sys::GetCurrentDirectoryA(260, buffer), 6u);
    EXPECT_STREQ(buffer, "Z:\\tmp");
}

std::string CurrentFolder() {
    char buffer[260] = {};
    return Sys::GetCurrentDirectoryA(260, buffer) != 0 ? buffer : "(failed)";
}

TEST(LinuxPaths, ACyrillicCurrentFolderIsShownInCodePage1251) {
    const Testing::TempTree tree;
    std::filesystem::create_directory(tree.Native() / std::filesystem::path(u8"Трейдер"));
    const Testing::CurrentFolderGuard inside(tree.Native() / std::filesystem::path(u8"Трейдер"));
    EXPECT_EQ(CurrentFolder(), tree.Path() + "\\Трейдер");
}

// Wine cannot start a program in a folder whose path leaves no room for a name within MAX_PATH;
// it starts it in the Windows folder instead.
TEST(LinuxPaths, ACurrentFolderLongerThan258BytesIsTheWindowsFolder) {
    const Testing::TempTree tree;
    const std::size_t rest = 258 - tree.Path().size() - 3;
    const std::string fits = "a\\" + std::string(rest, 'b');
    tree.MakeFolder(fits + "\\c");
    {
        const Testing::CurrentFolderGuard inside(tree.Native(fits));
        EXPECT_EQ(CurrentFolder().size(), 258u);
    }
    const Testing::CurrentFolderGuard inside(tree.Native(fits + "\\c"));
    EXPECT_EQ(CurrentFolder(), "C:\\windows");
}

TEST(LinuxPaths, AnotherDriveDoesNotExist) {
    Sys::SetLastError(0);
    EXPECT_EQ(Sys::CreateFileA("C:\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Sys::GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Testing::SearchError("C:\\*"), ERROR_PATH_NOT_FOUND);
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

// Wine does the same, but a Windows program under Wine can make no symbolic link to show it.
TEST(LinuxFiles, AFileOpenedThroughASymbolicLinkHasItsTargetsFinalPath) {
    const Testing::TempTree tree;
    tree.MakeFile("target.txt", "abc");
    std::filesystem::create_symlink(tree.Native("target.txt"), tree.Native("link.sel"));
    const HANDLE file = Sys::CreateFileA(tree.Path("link.sel").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char path[MAX_PATH] = {};
    const DWORD length = Sys::GetFinalPathNameByHandleA(file, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    Sys::CloseHandle(file);
    EXPECT_EQ(std::string(path, length), "\\\\?\\" + tree.Path("target.txt"));
}

// Puts another file behind a standard descriptor for the life of the object.
class DescriptorSwap {
public:
    DescriptorSwap(int descriptor, int replacement) : descriptor_(descriptor), saved_(::dup(descriptor)) {
        std::fflush(nullptr);
        ::dup2(replacement, descriptor);
    }
    ~DescriptorSwap() {
        std::fflush(nullptr);
        ::dup2(saved_, descriptor_);
        ::close(saved_);
    }
    DescriptorSwap(const DescriptorSwap&) = delete;
    DescriptorSwap& operator=(const DescriptorSwap&) = delete;

private:
    int descriptor_;
    int saved_;
};

// A pseudo terminal in raw mode, so the bytes read from its master side are exactly those written.
class Terminal {
public:
    Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        ::grantpt(master_);
        ::unlockpt(master_);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        ::tcgetattr(slave_, &mode);
        ::cfmakeraw(&mode);
        mode.c_lflag |= ICANON | ECHO;  // as a user's terminal has it; ReadKey must switch both off
        ::tcsetattr(slave_, TCSANOW, &mode);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        ::close(slave_);
        ::close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool IsOpen() const { return master_ >= 0 && slave_ >= 0; }
    int Slave() const { return slave_; }
    void Type(const std::string& keys) const { ::write(master_, keys.data(), keys.size()); }
    // Everything the terminal has been sent so far.
    std::string Shown() const {
        std::string shown;
        char chunk[256];
        for (ssize_t got; (got = ::read(master_, chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<std::size_t>(got));
        return shown;
    }
    tcflag_t LocalModes() const {
        termios mode{};
        ::tcgetattr(slave_, &mode);
        return mode.c_lflag;
    }

private:
    int master_;
    int slave_ = -1;
};

// A file to stand in for a redirected descriptor, read back afterwards.
class CaptureFile {
public:
    CaptureFile() : descriptor_(::open(tree_.Native("capture").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~CaptureFile() { ::close(descriptor_); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    int Descriptor() const { return descriptor_; }
    std::string Content() const { return tree_.ReadFile("capture"); }

private:
    Testing::TempTree tree_;
    int descriptor_;
};

const char* const cyrillicText = "Сортировка закончена.";
const char8_t* const cyrillicTextUtf8 = u8"Сортировка закончена.";

// SetConsoleOutputCP(1251) lasts; the test puts standard output back to untranslated bytes.
struct CodePageReset {
    ~CodePageReset() { Sys::SetConsoleOutputCP(65001); }
};

TEST(LinuxConsole, CyrillicOutputReachesATerminalAsUtf8) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    std::string shown;
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const CodePageReset reset;
        Sys::SetConsoleTitleA("Quovalinder");
        Sys::SetConsoleOutputCP(1251);
        std::cout << cyrillicText << '\n' << std::flush;
        shown = terminal.Shown();
    }
    EXPECT_EQ(shown, "\033]0;Quovalinder\a" + Utf8(cyrillicTextUtf8) + "\n");
}

TEST(LinuxConsole, TheOneUndefinedByteOfTheCodePageShowsAsAQuestionMark) {
    EXPECT_EQ(Linux::Cp1251ToUtf8("\x98я\x98"), "?" + Utf8(u8"я") + "?");
}

// The layer's own table against the C library's converter, byte by byte.
TEST(LinuxConsole, EveryByteOfTheCodePageShowsAsTheCLibraryConvertsIt) {
    iconv_t converter = ::iconv_open("UTF-8", "CP1251");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (int code = 0; code < 256; ++code) {
        if (code == 0x98) continue;
        char in[1] = {static_cast<char>(code)};
        char out[8] = {};
        char* inNext = in;
        char* outNext = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(::iconv(converter, &inNext, &inLeft, &outNext, &outLeft), static_cast<std::size_t>(-1)) << code;
        EXPECT_EQ(Linux::Cp1251ToUtf8(std::string_view(in, 1)), std::string(out, outNext)) << "byte " << code;
    }
    ::iconv_close(converter);
}

// File names take the same table both ways: every byte comes back from UTF-8 as it was, 0x98
// included, which Wine's table gives U+0098.
TEST(LinuxNames, EveryByteOfTheCodePageComesBackFromUtf8) {
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const std::string utf8 = Linux::Utf8FromUtf16(Linux::Utf16FromCp1251(byte));
        EXPECT_EQ(Linux::Cp1251FromUtf16(Linux::Utf16FromUtf8(utf8)), byte) << "byte " << code;
        EXPECT_EQ(utf8, code == 0x98 ? "\xC2\x98" : Linux::Cp1251ToUtf8(byte)) << "byte " << code;
    }
}

// What Wine shows of a name on disk: the letter a Latin letter with a mark is based on, the
// ASCII character of a full-width form, the nearest character for an arrow or a few symbols,
// '?' for anything else that code page 1251 lacks (one for
// each half of a character beyond U+FFFF, one for each ill-formed UTF-8 sequence), and '?' for
// what would separate names, so that the name cannot be taken apart; full-width dots are dots.
TEST(LinuxNames, ANameOnDiskReachesTheProgramAsWineShowsIt) {
    const struct {
        std::string disk;
        std::string shown;
    } cases[] = {
        {Utf8(u8"Открытие-Демо Ёё"), "Открытие-Демо Ёё"},
        {Utf8(u8"中文-Demo"), "?\?-Demo"},
        {Utf8(u8"Café Müller ŁÓDŹ ÿŸ"), "Cafe Muller LODZ yY"},
        {Utf8(u8"Ｗｉｄｅ１"), "Wide1"},
        {Utf8(u8"←‼"), "<!"},
        {Utf8(u8"×÷"), "?\?"},
        {Utf8(u8"😀e"), "?\?e"},
        {"\xC0" "Abad\xE4\xB8", "?Abad?"},
        {Utf8(u8"№€…«»"), "\xB9\x88\x85\xAB\xBB"},
        {"a\\b", "a?b"},
        {"..\\..\\victim", "..?..?victim"},
        {Utf8(u8"a／b＼c"), "a?b?c"},
        {Utf8(u8"．．"), ".."},
        {Utf8(u8"．"), "."},
        {Utf8(u8"．．．"), "..."},
        {"a\"b:c\x01", "a\"b:c\x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Linux::ProgramName(c.disk), c.shown) << c.disk;
    EXPECT_EQ(Linux::ProgramPath(Utf8(u8"/tmp/Трейдер/a\\b")), "Z:\\tmp\\Трейдер\\a?b");
}

TEST(LinuxConsole, RedirectedOutputKeepsTheCodePageBytes) {
    const CaptureFile capture;
    {
        const DescriptorSwap output(STDOUT_FILENO, capture.Descriptor());
        const CodePageReset reset;
        Sys::SetConsoleTitleA("Quovalinder");
        Sys::SetConsoleOutputCP(1251);
        std::cout << cyrillicText << '\n' << std::flush;
    }
    EXPECT_EQ(capture.Content(), std::string(cyrillicText) + "\n");
}

TEST(LinuxConsole, ABoxIsWrittenToStandardErrorWithItsIcon) {
    const CaptureFile capture;
    {
        const DescriptorSwap errors(STDERR_FILENO, capture.Descriptor());
        EXPECT_EQ(Sys::MessageBoxTimeoutA(nullptr, "\nfirst\nsecond", "Quovalinder.exe", 0x52010, 0, 0), IDOK);
        Sys::MessageBoxTimeoutA(nullptr, cyrillicText, "Quovalinder", 0x52040, 0, 0);
        Sys::MessageBoxTimeoutA(nullptr, "plain", "Caption", MB_OK, 0, 0);
    }
    EXPECT_EQ(capture.Content(), "[Quovalinder.exe] (error)\n\nfirst\nsecond\n\n"
                                 "[Quovalinder] (information)\n" + std::string(cyrillicText) + "\n\n"
                                 "[Caption]\nplain\n\n");
}

TEST(LinuxConsole, ABoxOnATerminalIsUtf8) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    {
        const DescriptorSwap errors(STDERR_FILENO, terminal.Slave());
        Sys::MessageBoxTimeoutA(nullptr, cyrillicText, "Quovalinder", MB_ICONINFORMATION, 0, 0);
    }
    EXPECT_EQ(terminal.Shown(), "[Quovalinder] (information)\n" + Utf8(cyrillicTextUtf8) + "\n\n");
}

// Names in files and folders may hold escape sequences; a terminal must show them, not obey them.
TEST(LinuxConsole, AControlByteReachesATerminalAsItsPicture) {
    const struct {
        std::string written;
        const char8_t* shown;
    } cases[] = {
        {"\033]0;title\a", u8"␛]0;title␇"},
        {"\033[2J\033[1;1H", u8"␛[2J␛[1;1H"},
        {"\033]52;c;aGk=\a", u8"␛]52;c;aGk=␇"},
        {"row\rover", u8"row␍over"},
        {"\r", u8"␍"},
        {"\r\r\n", u8"␍\n"},
        {"text\r\n", u8"text\n"},
        {"\n\n", u8"\n\n"},
        {"\t\b\x7F", u8"␉␈␡"},
        {std::string("a\0b", 3), u8"a␀b"},
        {"\x1F\x01", u8"␟␁"},
        {"я\033[31m\x98", u8"я␛[31m?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Linux::ForTerminal(c.written), Utf8(c.shown)) << testing::PrintToString(c.written);
}

TEST(LinuxConsole, OutputAndBoxesOnATerminalShowControlBytes) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    // 511 bytes and CR LF: the CR fills std::cout's 512-byte area, its LF comes after.
    const std::string longLine = std::string(511, 'a') + "\r\n";
    std::string shown;
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const DescriptorSwap errors(STDERR_FILENO, terminal.Slave());
        const CodePageReset reset;
        Sys::SetConsoleOutputCP(1251);
        std::cout << "|\033[1A\r|\n" << std::flush;
        std::cout << longLine << std::flush;
        Sys::MessageBoxTimeoutA(nullptr, "\033]0;x\a\r\n", "\033[2J", MB_ICONERROR, 0, 0);
        shown = terminal.Shown();
    }
    const std::string expected =
        Utf8(u8"|␛[1A␍|\n") + std::string(511, 'a') + "\n" + Utf8(u8"[␛[2J] (error)\n␛]0;x␇\n\n\n");
    EXPECT_EQ(shown, expected);
}

TEST(LinuxConsole, RedirectedOutputAndBoxesKeepControlBytes) {
    const CaptureFile capture;
    const std::string bytes("\033]0;x\a\r\n\t\x7F\0", 11);
    {
        const DescriptorSwap output(STDOUT_FILENO, capture.Descriptor());
        const DescriptorSwap errors(STDERR_FILENO, capture.Descriptor());
        const CodePageReset reset;
        Sys::SetConsoleOutputCP(1251);
        std::cout << bytes << std::flush;
        Sys::MessageBoxTimeoutA(nullptr, "\033[2J\r\n", "\a", MB_OK, 0, 0);
    }
    EXPECT_EQ(capture.Content(), bytes + "[\a]\n\033[2J\r\n\n\n");
}

// Whether the condition comes true within two seconds.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(LinuxConsole, AKeyFromATerminalIsReadAloneWithoutEcho) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    int key = 0;
    bool keyModeSeen = false;
    {
        const DescriptorSwap input(STDIN_FILENO, terminal.Slave());
        std::atomic<bool> keyRead = false;
        // The key comes once the read has set the terminal up, as echo happens when a key arrives;
        // a line end after a while releases a read that waits for a whole line, so nothing hangs.
        std::thread user([&] {
            keyModeSeen = WaitFor([&] { return (terminal.LocalModes() & ICANON) == 0; });
            terminal.Type("q");
            if (!WaitFor([&] { return keyRead.load(); })) terminal.Type("\n");
        });
        key = Sys::RealCalls().ReadKey();
        keyRead = true;
        user.join();
    }
    EXPECT_TRUE(keyModeSeen) << "the read switched the terminal out of line mode";
    EXPECT_EQ(key, 'q') << "no line end was needed";
    EXPECT_EQ(terminal.Shown(), "") << "the key was not echoed";
    EXPECT_EQ(terminal.LocalModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "modes restored";
}

// Reads two keys from the terminal; the i-th group of keys is typed once the i-th read has the
// terminal in key mode.
std::vector<int> ReadTwoKeys(const Terminal& terminal, const std::vector<std::string>& typedAtRead) {
    std::vector<int> keys;
    const DescriptorSwap input(STDIN_FILENO, terminal.Slave());
    std::atomic<std::size_t> reads = 0;
    std::thread user([&] {
        for (std::size_t i = 0; i < typedAtRead.size(); ++i) {
            WaitFor([&] { return reads == i && (terminal.LocalModes() & ICANON) == 0; });
            terminal.Type(typedAtRead[i]);
        }
        // Line ends release reads that wait for more than was typed, so that nothing hangs.
        if (!WaitFor([&] { return reads == 2; })) terminal.Type("\n\n");
    });
    for (int read = 0; read < 2; ++read) {
        keys.push_back(Sys::RealCalls().ReadKey());
        ++reads;
    }
    user.join();
    return keys;
}

// Each key is typed with the next one, x, right behind it, as fast typing or a paste gives them:
// a wait takes the whole key and nothing of the next.
TEST(LinuxConsole, AKeyWaitTakesOneWholeKeyPress) {
    const struct {
        const char* name;
        std::string key;
        int first;  // the byte ReadKey returns
    } cases[] = {
        {"letter", "q", 'q'},
        {"Enter", "\r", '\r'},
        {"Cyrillic letter", Utf8(u8"я"), 0xD1},
        {"euro sign", Utf8(u8"€"), 0xE2},
        {"character of four bytes", Utf8(u8"😀"), 0xF0},
        {"arrow", "\033[A", 0x1B},
        {"Ctrl and arrow", "\033[1;5C", 0x1B},
        {"F5", "\033[15~", 0x1B},
        {"F1", "\033OP", 0x1B},
        {"F1 of the Linux console", "\033[[A", 0x1B},
        {"Alt and letter", "\033a", 0x1B},
        {"Alt and Cyrillic letter", "\033" + Utf8(u8"ж"), 0x1B},
    };
    for (const auto& c : cases) {
        const Terminal terminal;
        ASSERT_TRUE(terminal.IsOpen());
        EXPECT_EQ(ReadTwoKeys(terminal, {c.key + "x"}), (std::vector<int>{c.first, 'x'})) << c.name;
        EXPECT_EQ(terminal.Shown(), "") << c.name << ": nothing echoed";
        EXPECT_EQ(terminal.LocalModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    }
}

TEST(LinuxConsole, EscapeAloneIsAKeyOfItsOwn) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    EXPECT_EQ(ReadTwoKeys(terminal, {"\033", "x"}), (std::vector<int>{0x1B, 'x'}));
}

TEST(LinuxConsole, AKeyFromRedirectedInputIsItsNextByteUntilTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::write(ends[1], "k", 1);
    ::close(ends[1]);
    int first = 0;
    int second = 0;
    {
        const DescriptorSwap input(STDIN_FILENO, ends[0]);
        first = Sys::RealCalls().ReadKey();
        second = Sys::RealCalls().ReadKey();
    }
    ::close(ends[0]);
    EXPECT_EQ(first, 'k');
    EXPECT_EQ(second, -1);
}

TEST(LinuxConsole, FreeingTheConsoleDetachesTheTerminalButNotRedirections) {
    const Terminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const CaptureFile capture;
    ::write(capture.Descriptor(), "in", 2);
    ::lseek(capture.Descriptor(), 0, SEEK_SET);
    char read[2] = {};
    {
        const DescriptorSwap output(STDOUT_FILENO, terminal.Slave());
        const DescriptorSwap input(STDIN_FILENO, capture.Descriptor());
        Sys::RealCalls().FreeConsole();
        ::write(STDOUT_FILENO, "lost", 4);
        ::read(STDIN_FILENO, read, 2);
    }
    EXPECT_EQ(terminal.Shown(), "") << "the terminal no longer receives output";
    EXPECT_EQ(std::string(read, 2), "in") << "redirected input is still there";
}

TEST(LinuxProcess, AWriteToAClosedPipeFailsFromTheStartOfTheProgram) {
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN) << "the layer's start-up hook ran before main";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    EXPECT_FALSE(Linux::WriteAll(ends[1], "lost"));
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

// Sets the variables that choose the language of messages for the life of the object; nullptr
// leaves one unset.
class MessageLocale {
public:
    MessageLocale(const char* all, const char* messages, const char* lang) {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const char* saved = std::getenv(kNames[i]);
            saved_[i] = saved ? std::optional<std::string>(saved) : std::nullopt;
        }
        Set(std::array<const char*, 3>{all, messages, lang});
    }
    ~MessageLocale() {
        std::array<const char*, 3> saved{};
        for (std::size_t i = 0; i < std::size(kNames); ++i) saved[i] = saved_[i] ? saved_[i]->c_str() : nullptr;
        Set(saved);
    }
    MessageLocale(const MessageLocale&) = delete;
    MessageLocale& operator=(const MessageLocale&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    static void Set(const std::array<const char*, 3>& values) {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (values[i]) ::setenv(kNames[i], values[i], 1);
            else ::unsetenv(kNames[i]);
        }
    }

    std::optional<std::string> saved_[3];
};

bool HoldsCyrillic(const std::string& cp1251) {
    return std::any_of(cp1251.begin(), cp1251.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0xC0; });
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

TEST(LinuxSystemTexts, AreRussianWhenTheLocaleOfMessagesIs) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        bool russian;
    } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, "ru_UA.UTF-8", true},
        {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", true},
        {"ru_RU.CP1251", "en_US.UTF-8", "C", true},
        {"", "", "ru_RU.UTF-8", true},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", false},
        {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", false},
        {nullptr, nullptr, "uk_UA.UTF-8", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        const MessageLocale locale(c.all, c.messages, c.lang);
        const std::string text = Testing::SystemMessage(ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(HoldsCyrillic(text), c.russian) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                                  << " " << (c.lang ? c.lang : "-") << ": " << text;
    }
}

// The markers of inserts, in order: FormatMessageA gives them as they stand.
std::string Inserts(const std::string& text) {
    std::string inserts;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        inserts += text.substr(at, 2);
    return inserts;
}

TEST(LinuxSystemTexts, EveryCodeHasAnEnglishAndARussianWording) {
    // Every code the layer sets or has a text for.
    const DWORD codes[] = {
        ERROR_SUCCESS, 1, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES,
        ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_NO_MORE_FILES,
        ERROR_WRITE_PROTECT, ERROR_GEN_FAILURE, ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF, ERROR_FILE_EXISTS,
        ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME,
        ERROR_NEGATIVE_SEEK, ERROR_ALREADY_EXISTS, ERROR_FILENAME_EXCED_RANGE, ERROR_DIRECTORY,
        ERROR_MR_MID_NOT_FOUND, ERROR_IO_DEVICE, ERROR_INVALID_WINDOW_HANDLE,
    };
    for (const DWORD code : codes) {
        std::string english;
        std::string russian;
        {
            const MessageLocale locale(nullptr, nullptr, "C.UTF-8");
            english = Testing::SystemMessage(code);
        }
        {
            const MessageLocale locale(nullptr, nullptr, "ru_RU.UTF-8");
            russian = Testing::SystemMessage(code);
        }
        EXPECT_TRUE(english.size() > 2 && IsAscii(english) && english.ends_with(".\r\n")) << code << ": " << english;
        EXPECT_TRUE(HoldsCyrillic(russian) && russian.ends_with(".\r\n")) << code << ": " << russian;
        EXPECT_EQ(Inserts(russian), Inserts(english)) << code;
    }
}

// ---- Share modes across processes ------------------------------------------------------------

// Holds a file open from a child process of its own while it lives, as another program would.
class OpenInAnotherProcess {
public:
    OpenInAnotherProcess(const std::string& path, const Testing::ShareOpen& open) {
        int ready[2] = {-1, -1};
        int release[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char opened = Testing::OpenShared(path, open) != INVALID_HANDLE_VALUE ? 1 : 0;
            ::write(ready[1], &opened, 1);
            char ignored = 0;
            ::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char opened = 0;
        opened_ = ::read(ready[0], &opened, 1) == 1 && opened == 1;
        ::close(ready[0]);
    }
    ~OpenInAnotherProcess() {
        ::close(release_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    OpenInAnotherProcess(const OpenInAnotherProcess&) = delete;
    OpenInAnotherProcess& operator=(const OpenInAnotherProcess&) = delete;

    bool Opened() const { return opened_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

TEST(LinuxShareModes, OpensInTwoProcessesMeetTheShareRules) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "old");
    const std::string path = tree.Path("file.bin");
    for (const Testing::ShareCase& c : Testing::ShareCases()) {
        SCOPED_TRACE(c.what);
        const OpenInAnotherProcess first(path, c.first);
        ASSERT_TRUE(first.Opened());
        const HANDLE second = Testing::OpenShared(path, c.second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(Sys::GetLastError(), c.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
        if (second != INVALID_HANDLE_VALUE) Sys::CloseHandle(second);
    }
    EXPECT_EQ(tree.ReadFile("file.bin"), "old");
}

// Many openers at once that each shut out all the others: exactly one gets in at a time.
TEST(LinuxShareModes, OpenersRacingForAFileNeverGetInTogether) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "");
    const std::string path = tree.Path("file.bin");
    constexpr int kOpeners = 8;
    constexpr int kRounds = 500;
    std::vector<pid_t> openers;
    for (int opener = 0; opener < kOpeners; ++opener) {
        const pid_t child = ::fork();
        if (child == 0) {
            int overlaps = 0;
            for (int round = 0; round < kRounds; ++round) {
                const HANDLE file = Testing::OpenShared(path, {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ});
                if (file == INVALID_HANDLE_VALUE) continue;
                // Inside, the file is this opener's alone: a byte it adds must be the only one.
                DWORD moved = 0;
                Sys::SetFilePointer(file, 0, nullptr, FILE_END);
                Sys::WriteFile(file, "x", 1, &moved, nullptr);
                if (Sys::GetFileSize(file, nullptr) != 1) ++overlaps;
                const int emptying = ::open(tree.Native("file.bin").c_str(), O_WRONLY | O_CLOEXEC);
                ::ftruncate(emptying, 0);
                ::close(emptying);
                Sys::CloseHandle(file);
            }
            ::_exit(overlaps == 0 ? 0 : 1);
        }
        openers.push_back(child);
    }
    for (const pid_t opener : openers) {
        int status = -1;
        ::waitpid(opener, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "two openers had the file at once";
    }
}

// ---- Closed standard streams --------------------------------------------------------------------

TEST(LinuxProcessStart, ClosedStandardStreamsAreOpenedOnDevNullBeforeAnyFile) {
    const Testing::TempTree tree;
    tree.MakeFile("file.bin", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) ::close(stream);
        Linux::OpenMissingStandardStreams();
        const int file = ::open(tree.Native("file.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ::write(STDERR_FILENO, "stream", 6);
        struct stat error {};
        struct stat null {};
        const bool onNull = ::fstat(STDERR_FILENO, &error) == 0 && ::stat("/dev/null", &null) == 0 &&
                            error.st_rdev == null.st_rdev && S_ISCHR(error.st_mode);
        ::_exit(file > STDERR_FILENO && onNull ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tree.ReadFile("file.bin"), "old");
}

// ---- Signals during the write ---------------------------------------------------------------------

int signalDuringWrite = 0;

// The one write of a file as two halves with a real signal between them, as if it had come while
// a long write was going on.
BOOL WINAPI WriteHalfThenSignal(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    const DWORD half = count / 2;
    DWORD first = 0;
    DWORD second = 0;
    BOOL done = Sys::RealCalls().WriteFile(file, buffer, half, &first, overlapped);
    ::kill(::getpid(), signalDuringWrite);
    done = done && Sys::RealCalls().WriteFile(file, static_cast<const char*>(buffer) + half, count - half, &second,
                                              overlapped);
    if (written) *written = first + second;
    return done;
}

TEST(LinuxSignals, ASignalThatEndsTheProgramDuringTheWriteWaitsUntilTheFileIsWhole) {
    const SymbolList records = Testing::MakeRecords({"XAUUSD", "GBPUSD", "EURUSD", "AUDCAD", "USDJPY", "#AAPL"});
    const SymbolList sorted = {records[5], records[3], records[2], records[1], records[4], records[0]};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        const Testing::TempTree tree;
        Testing::MakeSymbolFile(tree, "S", Testing::SymbolFileBytes(records, "tail"));
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::signal(signal, SIG_DFL);
            signalDuringWrite = signal;
            Sys::Table().WriteFile = WriteHalfThenSignal;
            Utils::FileHdd file;
            SymbolList working;
            SymbolList ordered;
            SortSymbolFile(tree.Path("S"), false, file, working, ordered);
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the signal acted after the write";
        EXPECT_EQ(tree.ReadFile("S\\symbols.sel"), Testing::SymbolFileBytes(sorted, "tail"));
    }
}

}  // namespace
