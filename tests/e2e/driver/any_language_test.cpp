// A Windows of any language and a user of any name: the boxes read as the program's Russian text
// whatever the system's code page, and a data folder or a server folder whose name the code page
// cannot spell is reached through its short name, which the trace shows. Wine 8.0 gives a Unix
// name that no short name is already the one of docs/linux-and-wine.md: Ғалым is ____~WVD,
// Jürgen J_RG~O11, Иван ____~J3S, Ғ-Demo _-DE~QIH; the Linux program gives the same.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "expected_texts.h"
#include "terminal_fixture.h"
#include "terminal_tree.h"

namespace EndToEnd {
namespace {

namespace fs = std::filesystem;

// The code page of an English (German, French...) Windows as shipped.
const std::string kWesternLocale = "en_US.UTF-8";
const std::string kRussianLocale = "ru_RU.UTF-8";

std::string Text(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

// A path of ASCII and Russian letters (А to я) as the program shows it, in code page 1251.
std::string InCodePage1251(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += utf8[i];
            continue;
        }
        const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        bytes += static_cast<char>(code - 0x410 + 0xC0);
    }
    return bytes;
}

using AnyLanguageTest = TerminalTest;

// Under code page 1252 the narrow box showed Ñîðòèðîâêà çàêîí÷åíà.; box_presser reads each box in
// UTF-16, so that only the program's own text compares equal.
TEST_F(AnyLanguageTest, BoxesReadAsTheProgramsTextUnderAnotherCodePage) {
    if (!TheConfig().windows) GTEST_SKIP() << "the exe's boxes under Wine";
    MakeSymbolFile(Server("Broker"), ThreeRecords());
    const fs::path installation = Scratch() / "MetaTrader 4 Setup";
    WriteBytes(installation / "terminal.exe", "MZ");

    const UserRun sorted = RunAsUserUnderWineLocale(Terminal(), {}, kWesternLocale);
    const UserRun refused = RunAsUserUnderWineLocale(installation, {}, kWesternLocale);
    const UserRun help = RunAsUserUnderWineLocale(Scratch(), {"--help"}, kWesternLocale);
    const UserRun russianHelp = RunAsUserUnderWineLocale(Scratch(), {"--help"}, kRussianLocale);

    EXPECT_EQ(sorted.boxes, std::vector<Box>{NoticeBox()});
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_EQ(refused.boxes[0].caption, "Quovalinder.exe");
    EXPECT_TRUE(refused.boxes[0].text.starts_with("Приложение находится в каталоге установки терминала МТ4:\n" +
                                                  Shown(installation) + "\n"))
        << refused.boxes[0].text;
    ASSERT_EQ(help.boxes.size(), 1u);
    EXPECT_EQ(help.boxes, russianHelp.boxes);
    EXPECT_NE(help.boxes[0].text.find("Запуск: Quovalinder [режим] [каталог]"), std::string::npos) << help.boxes[0].text;
}

// A data folder of the terminal below a user's profile, with its own server Ғ-Demo and one named in
// Latin letters, as a Wine prefix (or a Windows profile) holds it.
class ProfileTest : public TerminalTest {
protected:
    fs::path DataFolder(const std::string& user) const {
        return Scratch() / "drive_c/users" / fs::path(std::u8string(user.begin(), user.end())) /
               "AppData/Roaming/MetaQuotes/Terminal/0A1B2C3D4E5F60718293A4B5C6D7E8F9";
    }
    FileSet MakeDataFolder(const std::string& user) const {
        const fs::path data = DataFolder(user);
        WriteBytes(data / "origin.txt", "C:\\Program Files (x86)\\MetaTrader 4");
        MakeSymbolFile(data / "history/Alpari-Demo", ThreeRecords());
        MakeSymbolFile(data / "history" / fs::path(u8"Ғ-Demo"), SymbolFile({"USDJPY", "AUDUSD"}));
        return SymbolFilesBelow(data / "history");
    }
};

struct Profile {
    const char* name;
    const char8_t* user;
    const char8_t* shortUser;  // as the exe's trace shows it under that locale
    std::string locale;
    bool russianCodePage;      // the Linux program's code page 1251 spells the name
};

class ProfilesTest : public ProfileTest, public testing::WithParamInterface<Profile> {};

TEST_P(ProfilesTest, AreSortedFromInsideAndAsADroppedFolder) {
    const Profile& profile = GetParam();
    const std::string user = Text(profile.user);
    const FileSet before = MakeDataFolder(user);
    const fs::path data = DataFolder(user);
    std::string shownData = Shown(data);
    if (TheConfig().windows || !profile.russianCodePage) {
        const std::size_t name = shownData.find("\\users\\") + 7;
        shownData.replace(name, shownData.find('\\', name) - name, Text(profile.shortUser));
    }
    shownData = InCodePage1251(shownData);

    const UserRun traced = RunAsUserUnderWineLocale(data, {"debug"}, profile.locale);

    EXPECT_EQ(traced.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(Differences(SymbolFilesBelow(data / "history"), Sorted(before)), "");
    EXPECT_NE(traced.output.find("\"" + shownData + "\""), std::string::npos) << shownData << "\n" << traced.output;
    EXPECT_NE(traced.output.find(shownData + "\\history\\_-DE~QIH\\symbols.sel"), std::string::npos) << traced.output;

    const FileSet sorted = SymbolFilesBelow(data / "history");
    for (const auto& [name, bytes] : before) WriteBytes(data / "history" / fs::path(std::u8string(name.begin(), name.end())), bytes);
    const UserRun dropped = RunAsUserUnderWineLocale(Scratch(), {FolderWord(data)}, profile.locale);

    EXPECT_EQ(dropped.boxes, std::vector<Box>{NoticeBox()});
    EXPECT_EQ(dropped.output, "");
    EXPECT_EQ(Differences(SymbolFilesBelow(data / "history"), sorted), "");
}

INSTANTIATE_TEST_SUITE_P(Users, ProfilesTest,
                         testing::Values(Profile{"Kazakh", u8"Ғалым", u8"____~WVD", kRussianLocale, false},
                                         Profile{"German", u8"Jürgen", u8"J_RG~O11", kRussianLocale, false},
                                         Profile{"RussianUnderCodePage1252", u8"Иван", u8"____~J3S", kWesternLocale, true}),
                         [](const testing::TestParamInfo<Profile>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace EndToEnd
