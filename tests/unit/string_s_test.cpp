/*
 * Checks the upper-casing of strings: the result and the number of system calls made for it. A
 * guard object puts a counting function into the table of system calls and restores the entry when
 * it goes, so it must exist before the call under test.
 */
#include "utils/string_s.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sys.h"
#include "support/recorder.h"

namespace {

// Upper-cases through the real system call and remembers every length it was given.
class UpperCallCounter {
public:
    UpperCallCounter() : saved_(Sys::Table().CharUpperBuffA) {
        // The lengths are shared by all counters, so each one starts by emptying them.
        lengths().clear();
        Sys::Table().CharUpperBuffA = Count;
    }
    ~UpperCallCounter() { Sys::Table().CharUpperBuffA = saved_; }
    // A copy would restore the table entry a second time.
    UpperCallCounter(const UpperCallCounter&) = delete;
    UpperCallCounter& operator=(const UpperCallCounter&) = delete;

    static std::vector<DWORD>& lengths() {
        static std::vector<DWORD> seen;
        return seen;
    }

private:
    // Static, because the table holds a plain function pointer.
    static DWORD WINAPI Count(LPSTR text, DWORD length) {
        lengths().push_back(length);
        // Going through the table here would call Count again without end.
        return Sys::RealCalls().CharUpperBuffA(text, length);
    }
    decltype(Sys::Calls::CharUpperBuffA) saved_;
};

// Cyrillic letters upper-case only where the system's ANSI code page is 1251.
bool AnsiCodePageIs1251() {
    // An array, since the call writes into it.
    char letter[] = "\xE0";  // а
    Sys::CharUpperBuffA(letter, 1);
    return letter[0] == '\xC0';  // А
}

TEST(UpperA, AnEmptyTextStaysEmptyWithoutAnySystemCall) {
    UpperCallCounter counter;
    Testing::SystemRecorder recorder;
    EXPECT_EQ(Utils::StringS::UpperA(""), "");
    EXPECT_TRUE(UpperCallCounter::lengths().empty());
    EXPECT_EQ(recorder.Output(), "");
}

struct UpperCase {
    std::string source;
    std::string upper;
};

class UpperATest : public testing::TestWithParam<UpperCase> {};

TEST_P(UpperATest, UpperCasesEveryByteOfTheTextInOneCall) {
    UpperCallCounter counter;
    const std::string source = GetParam().source;
    EXPECT_EQ(Utils::StringS::UpperA(source), GetParam().upper);
    // One entry equal to the size proves a single call over the whole text, past an embedded zero
    // byte too.
    EXPECT_EQ(UpperCallCounter::lengths(), std::vector<DWORD>{static_cast<DWORD>(source.size())});
}

INSTANTIATE_TEST_SUITE_P(Latin, UpperATest,
                         testing::Values(UpperCase{"debug", "DEBUG"}, UpperCase{"DEBUGGING", "DEBUGGING"},
                                         UpperCase{"x-debug_1.2 !", "X-DEBUG_1.2 !"},
                                         UpperCase{std::string("de\0bug", 6), std::string("DE\0BUG", 6)}));

TEST(UpperA, UpperCasesCyrillicByTheAnsiCodePage) {
    if (!AnsiCodePageIs1251()) GTEST_SKIP() << "the system's ANSI code page is not 1251";
    EXPECT_EQ(Utils::StringS::UpperA("отладка ё"), "ОТЛАДКА Ё");
}

}  // namespace
