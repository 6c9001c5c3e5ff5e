// A current folder that Windows can name only by letters its code page lacks, on a volume that
// keeps no short names: the run ends with a box that says so, not with the box of a folder outside
// the terminal.
#include "app/unnamed_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/server_folders.h"
#include "platform/fault.h"
#include "platform/sys.h"
#include "support/current_folder.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "support/trace_sinks.h"

namespace {

const std::string kNoName =
    "Windows не даёт текущему каталогу имени в кодовой странице программ без поддержки Юникода:\n"
    "в его пути есть буквы, которых в ней нет, а коротких имён (8.3) этот диск не хранит.\n"
    "Переименуйте каталог латинскими буквами или запустите приложение из другого каталога.";
const std::string kNotInTerminal = "Приложение находится не в каталогах терминала МТ4.";

Testing::Thrown DiscoveryFromTheCurrentFolder() {
    DiscoveryTexts texts;
    Utils::FolderList listing;
    return Testing::CatchThrown([&] { FindServerFolders(std::nullopt, Testing::TraceFor(false), texts, listing); });
}

TEST(UnnamedFolder, ACurrentFolderWithoutANameInTheCodePageHasItsOwnBox) {
    Fault::Arm({.call = Fault::Call::GetCurrentDirectoryA, .error = ERROR_NO_UNICODE_TRANSLATION});
    const Testing::Thrown thrown = DiscoveryFromTheCurrentFolder();
    Fault::Disarm();
    EXPECT_EQ(thrown.charPointer, kNoName);
}

TEST(UnnamedFolder, AnyOtherFailureToGiveTheCurrentFolderIsAFolderOutsideTheTerminal) {
    Fault::Arm({.call = Fault::Call::GetCurrentDirectoryA, .error = ERROR_ACCESS_DENIED});
    const Testing::Thrown thrown = DiscoveryFromTheCurrentFolder();
    Fault::Disarm();
    EXPECT_EQ(thrown.charPointer, kNotInTerminal);
}

// The exe asks for the short name of a folder that its code page cannot spell; when there is none,
// the current folder has no name it can use.
TEST(UnnamedFolder, WithoutAShortNameTheSystemGivesNoCurrentFolder) {
    const Testing::TempTree tree;
    std::filesystem::create_directories(tree.Native() / std::filesystem::path(u8"Ғалым"));
    const Testing::CurrentFolderGuard inside(tree.Native() / std::filesystem::path(u8"Ғалым"));
    Fault::Arm({.call = Fault::Call::GetShortPathNameW, .error = ERROR_INVALID_PARAMETER});
    char buffer[MAX_PATH] = {};
    const DWORD length = Sys::GetCurrentDirectoryA(MAX_PATH, buffer);
    const DWORD error = Sys::GetLastError();
    const bool asked = Fault::Calls(Fault::Call::GetShortPathNameW) > 0;
    Fault::Disarm();
    if (!asked) GTEST_SKIP() << "the Linux layer gives the short name itself, as Wine always has one";
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

}  // namespace
