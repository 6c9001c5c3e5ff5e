/*
 * Checks Utils::FileHdd, a wrapper around one Win32 file handle, against real files in a temporary
 * tree and against system calls made to fail. Init sets the path and its parts without opening
 * anything, PrimeCreate returns a handle, and the caller stores it in Handle before sizing,
 * positioning, reading or writing. Failures come from a plan passed to Fault::Arm, usually after
 * the file is open, or from replaced entries in Sys::Table(). The fixture compares the number of
 * open files before and after a test, so a test that takes a handle out of its object's care must
 * close it itself.
 */
#include "utils/file_hdd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/sys.h"
#include "support/failure_texts.h"
#include "support/recorder.h"
#include "support/temp_tree.h"
#include "support/thrown.h"
#include "utils/error_text.h"

namespace {

using Testing::CloseText;
using Testing::EightHexDigits;
using Testing::MissingHandleText;
using Testing::WorkerText;
using Utils::FileHdd;

// The file the tests open: a 4-byte header and two 128-byte records.
const std::string kHeader = "HEAD";
// The two records hold different letters, so a swapped or misplaced record shows up in the file
// contents.
const std::string kRecords = std::string(128, 'a') + std::string(128, 'b');

// Such a value belongs to no open file, so it must not reach the real CloseHandle. Tests using it
// either arm a fault, switch AutoClose off or have the field reset first.
HANDLE FakeHandle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Every field of a FileHdd, to show what an operation changed.
struct Fields {
    // FieldsOf and kDefaults fill this struct by position. Several neighbours share a type, so
    // changing the order here without changing it there still compiles but compares the wrong
    // fields.
    bool autoClose;
    std::uint32_t desiredAccess, flagsAndAttributes, shareMode;
    HANDLE handle, templateFile;
    std::string extension, fileName, name, path, folder;
    bool operator==(const Fields&) const = default;
};

// GoogleTest prints both operands through this operator when a comparison fails, which names the
// fields instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "{autoClose " << f.autoClose << ", access " << f.desiredAccess << ", flags "
               << f.flagsAndAttributes << ", share " << f.shareMode << ", handle " << f.handle
               << ", template " << f.templateFile << ", \"" << f.extension << "\", \"" << f.fileName
               << "\", \"" << f.name << "\", \"" << f.path << "\", \"" << f.folder << "\"}";
}

Fields FieldsOf(const FileHdd& file) {
    return {file.AutoClose, file.DesiredAccess, file.FlagsAndAttributes, file.ShareMode, file.Handle,
            file.TemplateFile, file.Extension, file.FileName, file.Name, file.Path, file.Folder};
}

// The state Init leaves when it is given neither a path nor a handle, with autoClose true. Tests
// copy it and change just the fields they expect to differ.
const Fields kDefaults = {true, 0xC0000000, 0x80, 3, nullptr, nullptr, "", "", "", "", ""};

class FileHddTest : public ::testing::Test {
protected:
    void SetUp() override { tree.MakeFile("symbols.sel", kHeader + kRecords); }
    // Runs after the test body has destroyed its locals, so files closed by a FileHdd destructor
    // are already off the count. Disarming comes first so that no leftover fault outlives the
    // test.
    void TearDown() override {
        Fault::Disarm();
        EXPECT_EQ(Sys::OpenFiles(), openBefore) << "a file was left open";
    }

    // Opens the test file the way the program does.
    void Open(FileHdd& file, bool autoClose = true) {
        // Init leaves Handle null, and PrimeCreate hands the new handle back, so it has to be
        // stored for the later calls and the destructor to find it.
        file.Init(path, nullptr, autoClose);
        file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
        // A fatal assertion in a helper returns from the helper alone; the calling test would
        // carry on with a null handle.
        ASSERT_NE(file.Handle, nullptr);
    }

    Testing::TempTree tree;
    // Members are initialised in declaration order, so tree has to stay above path.
    const std::string path = tree.Path("symbols.sel");
    // Taken before the test opens anything, so the checks are relative and do not depend on files
    // the process already had open.
    const std::uint32_t openBefore = Sys::OpenFiles();
};

TEST_F(FileHddTest, OpensSizesPositionsReadsAndWritesARealFile) {
    std::vector<char> record(128);
    {
        FileHdd file;
        Open(file);
        // 4 header bytes plus 256 record bytes give 260.
        EXPECT_EQ(file.Size32(), kHeader.size() + kRecords.size());
        EXPECT_EQ(file.SetPointer(4, FILE_BEGIN), 4u);
        EXPECT_EQ(file.Read(record.data(), 128), 128u);
        EXPECT_EQ(std::string(record.begin(), record.end()), kRecords.substr(0, 128));
        // Reading 128 bytes from offset 4 left the pointer at 132, so it must go back to 4 before
        // both records are overwritten.
        EXPECT_EQ(file.SetPointer(4, FILE_BEGIN), 4u);
        const std::string reordered = kRecords.substr(128) + kRecords.substr(0, 128);
        EXPECT_EQ(file.Write(reordered.data(), 256), 256u);
    }
    // Leaving the block ran the destructor, which closed the file because AutoClose was set; the
    // contents are then read from disk.
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
    EXPECT_EQ(tree.ReadFile("symbols.sel"), kHeader + kRecords.substr(128) + kRecords.substr(0, 128));
}

TEST_F(FileHddTest, DerivesThePartsOfThePath) {
    struct Case {
        std::string path, folder, fileName, name, extension;
    };
    // The extension starts after the last dot of the file name: "archive.tar.gz" splits into
    // "archive.tar" and "gz". A dot in a folder does not count, so "C:\dir.d\file" has an empty
    // extension.
    const Case cases[] = {
        {"C:\\history\\server\\symbols.sel", "C:\\history\\server\\", "symbols.sel", "symbols", "sel"},
        {"symbols.sel", "symbols.sel", "symbols.sel", "symbols", "sel"},
        {"C:\\dir.d\\file", "C:\\dir.d\\", "file", "file", ""},
        {"C:\\a\\archive.tar.gz", "C:\\a\\", "archive.tar.gz", "archive.tar", "gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileHdd file;
        file.Init(c.path, nullptr, true);
        EXPECT_EQ(file.Path, c.path);
        EXPECT_EQ(file.Folder, c.folder);
        EXPECT_EQ(file.FileName, c.fileName);
        EXPECT_EQ(file.Name, c.name);
        EXPECT_EQ(file.Extension, c.extension);
    }
}

TEST_F(FileHddTest, ReinitFromItsOwnPathKeepsThatPath) {
    FileHdd file;
    Open(file);

    // The argument is the object's own Path, a field that Init also resets, so the text has to
    // survive that reset. The file held from Open is closed on the way, which the count below
    // confirms.
    file.Init(file.Path, nullptr, true);

    EXPECT_EQ(file.Path, path);
    EXPECT_EQ(file.FileName, "symbols.sel");
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
}

TEST_F(FileHddTest, InitWithAnInvalidPathThrowsAndLeavesTheObjectAsItWas) {
    FileHdd file;
    Open(file);
    const Fields before = FieldsOf(file);
    // The lengths are 1 and 3 + 258 = 261 characters. Both go to the same object, so the first
    // failure must leave it intact for the second.
    for (const std::string& invalid : {std::string("C"), "C:\\" + std::string(258, 'x')}) {
        SCOPED_TRACE(invalid.size());
        EXPECT_EQ(Testing::CatchThrown([&] { file.Init(invalid, nullptr, true); }).text,
                  "Ошибка в методе \"Utils::FileHdd::Init()\".\nУказан не правильный путь:\n" + invalid);
        // The path is rejected before anything is closed or reset: the old handle is still stored
        // and its file is still open.
        EXPECT_EQ(FieldsOf(file), before);
        EXPECT_EQ(Sys::OpenFiles(), openBefore + 1);
    }
}

TEST_F(FileHddTest, InitWithoutPathAndHandleResetsTheObjectThenThrowsACharPointer) {
    FileHdd file;
    file.Init(path, nullptr, true);
    // These values differ from kDefaults, so the comparison below proves that they were reset.
    file.DesiredAccess = GENERIC_READ;
    file.ShareMode = 0;
    file.FlagsAndAttributes = 0;
    file.TemplateFile = FakeHandle(0x44);

    // Unlike an invalid path, this case changes the object before throwing. It also throws a plain
    // char pointer, hence charPointer instead of text.
    EXPECT_EQ(Testing::CatchThrown([&] { file.Init("", nullptr, false); }).charPointer,
              "Метод \"Utils::FileHdd::Init()\".\n"
              "Не указаны путь к файлу и системный дескриптор файла.\n"
              "Необходимо указать хотя бы один инициализатор.");
    Fields reset = kDefaults;
    // The autoClose argument is stored even though the call ends in an exception.
    reset.autoClose = false;
    EXPECT_EQ(FieldsOf(file), reset);
}

TEST_F(FileHddTest, InitWithOnlyAHandleTakesThatHandle) {
    FileHdd opener;
    // The opener must not close the file itself, because the second object takes over the same
    // handle with AutoClose on and two destructors would close it twice.
    Open(opener, false);
    FileHdd file;
    file.Init(path, nullptr, true);

    file.Init("", opener.Handle, true);

    // The path parts set by the earlier Init are expected to be empty again; a handle alone gives
    // no name.
    Fields expected = kDefaults;
    expected.handle = opener.Handle;
    EXPECT_EQ(FieldsOf(file), expected);
}

TEST_F(FileHddTest, ReinitClosesTheHeldFileOnlyWithAutoClose) {
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose);
        FileHdd file;
        Open(file, autoClose);
        // Init clears Handle in both cases, so without this copy the file left open could not be
        // closed at the end of the loop body.
        const HANDLE held = file.Handle;

        file.Init(path, nullptr, true);

        EXPECT_EQ(file.Handle, nullptr);
        EXPECT_EQ(Sys::OpenFiles(), autoClose ? openBefore : openBefore + 1);
        if (!autoClose) Sys::CloseHandle(held);
    }
}

TEST_F(FileHddTest, PrimeCreateFailureNamesThePathTheDispositionAndTheSystemError) {
    struct Case {
        const char* title;
        std::string path;
        std::uint32_t disposition;
        std::optional<Fault::Plan> fault;
        DWORD error;
        const char* dispositionName;
    };
    // The first two errors come from the real system. Disposition 6 has no name in the message,
    // and its error is injected so that the expected text is fixed.
    const Case cases[] = {
        {"missing file", tree.Path("absent.sel"), OPEN_EXISTING, std::nullopt, 2, "OPEN_EXISTING"},
        {"existing file", path, CREATE_NEW, std::nullopt, 80, "CREATE_NEW"},
        {"no such disposition", path, 6, Fault::Plan{.call = Fault::Call::CreateFileA, .error = 87}, 87,
         "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // No Init is needed here, since PrimeCreate takes the path from its argument.
        FileHdd file;
        if (c.fault) Fault::Arm(*c.fault);
        EXPECT_EQ(Testing::CatchThrown([&] { file.PrimeCreate(c.path, c.disposition); }).text,
                  "\nОшибка в методе \"Utils::FileHdd::PrimeCreate()\".\nНе открыт файл:\n" + c.path +
                      "\nВыполняемые действия с файлом: " + c.dispositionName + "\n" +
                      Utils::SystemErrorText(c.error) + "\n");
        EXPECT_EQ(Sys::OpenFiles(), openBefore);
    }
}

TEST_F(FileHddTest, OpenFailingWithoutAnErrorReturnsZeroAndSize32ReportsTheMissingHandle) {
    FileHdd file;
    file.Init(path, nullptr, true);
    // A failed open with error 0 does not throw but returns null, so the caller first hears of it
    // from the next operation on the file.
    Fault::Arm({.call = Fault::Call::CreateFileA, .error = 0});
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
    EXPECT_EQ(file.Handle, nullptr);

    const Testing::SystemRecorder recorder;
    const Testing::Thrown thrown = Testing::CatchThrown([&] { file.Size32(); });

    EXPECT_EQ(thrown.text, MissingHandleText("Size", path));
    EXPECT_EQ(recorder.Output(), MissingHandleText("Size", path) + "\n");
}

TEST_F(FileHddTest, WorkersWithoutAHandleWriteAndThrowTheMissingHandleTextFirst) {
    char byte = 0;
    // The message names the inner operation, such as PrimeRead, although the test calls the public
    // Read.
    const std::pair<const char*, std::function<void(FileHdd&)>> cases[] = {
        {"Size", [](FileHdd& f) { f.Size32(); }},
        {"PrimeSetPointer", [](FileHdd& f) { f.SetPointer(4, FILE_BEGIN); }},
        {"PrimeRead", [&](FileHdd& f) { f.Read(&byte, 1); }},
        {"PrimeWrite", [&](FileHdd& f) { f.Write(&byte, 1); }},
    };
    for (const auto& [operation, call] : cases) {
        SCOPED_TRACE(operation);
        FileHdd file;
        file.Init(path, nullptr, true);
        const Testing::SystemRecorder recorder;
        // Faulting every call with error 5 would change the message if the system were reached
        // first. The zero count below proves that the handle is checked before any call.
        Fault::Arm({.call = Fault::Call::Any, .error = 5});

        EXPECT_EQ(Testing::CatchThrown([&] { call(file); }).text, MissingHandleText(operation, path));
        EXPECT_EQ(recorder.Output(), MissingHandleText(operation, path) + "\n");
        EXPECT_EQ(Fault::Calls(Fault::Call::Any), 0u);
    }
}

TEST_F(FileHddTest, FailedSizeKeepsTheFileOpen) {
    FileHdd file;
    Open(file);
    const HANDLE held = file.Handle;
    Fault::Arm({.call = Fault::Call::GetFileSize, .error = 6});

    EXPECT_EQ(Testing::CatchThrown([&] { file.Size32(); }).text,
              WorkerText("Ошибка в методе \"Utils::FileHdd::Size32()\".", "Не получен размер файла:", path, 6));
    // A failed size query does not close the file, unlike failed positioning, reading or writing.
    EXPECT_EQ(file.Handle, held);
    EXPECT_EQ(Sys::OpenFiles(), openBefore + 1);
}

TEST_F(FileHddTest, FailedPositioningReadingOrWritingClosesTheFileBeforeThrowing) {
    std::vector<char> buffer(256);
    struct Case {
        const char* title;
        Fault::Plan fault;
        std::function<void(FileHdd&)> call;
        const char* header;
        const char* what;
    };
    // The short write sets no error of its own, so the expected text uses the plan's default.
    // Moving fewer bytes than asked counts as a failure, with the same message as a refused write.
    const Case cases[] = {
        {"set pointer", {.call = Fault::Call::SetFilePointer, .error = 131},
         [](FileHdd& f) { f.SetPointer(4, FILE_BEGIN); }, "Ошибка в методе \"Utils::FileHdd::SetPointer()\".",
         "Не смещён файловый указатель в файле:"},
        {"read", {.call = Fault::Call::ReadFile, .error = 31}, [&](FileHdd& f) { f.Read(buffer.data(), 128); },
         "Ошибка в методе \"Utils::FileHdd::Read()\".", "На итерации 0 не прочитаны данные из файла:"},
        {"write", {.call = Fault::Call::WriteFile, .error = 112},
         [&](FileHdd& f) { f.Write(buffer.data(), 256); }, "Ошибка в методе \"Utils::FileHdd::Write()\".",
         "На итерации 0 не записаны данные в файл:"},
        {"short write", {.call = Fault::Call::WriteFile, .effect = Fault::Effect::Short},
         [&](FileHdd& f) { f.Write(buffer.data(), 256); }, "Ошибка в методе \"Utils::FileHdd::Write()\".",
         "На итерации 0 не записаны данные в файл:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        {
            // The object lives in an inner block so that its destructor has run before the closes
            // are counted. Handle is nulled by the failing call; otherwise the destructor would
            // close it again and the count would be 2.
            FileHdd file;
            Open(file);
            Fault::Arm(c.fault);

            EXPECT_EQ(Testing::CatchThrown([&] { c.call(file); }).text,
                      WorkerText(c.header, c.what, path, c.fault.error));
            EXPECT_EQ(file.Handle, nullptr);
            EXPECT_EQ(Sys::OpenFiles(), openBefore);
        }
        // The destructor found nothing left to close.
        EXPECT_EQ(Fault::Calls(Fault::Call::CloseHandle), 1u);
    }
}

TEST_F(FileHddTest, ReadingPastTheEndFailsAtIteration0WithError0AndClosesTheFile) {
    tree.MakeFile("short.sel", "ten bytes!");
    FileHdd file;
    file.Init(tree.Path("short.sel"), nullptr, true);
    file.Handle = file.PrimeCreate(file.Path, OPEN_EXISTING);
    std::vector<char> record(128);

    // The system call itself succeeds but delivers 10 of the 128 bytes, so the read is treated as
    // failed while the reported system error stays 0.
    EXPECT_EQ(Testing::CatchThrown([&] { file.Read(record.data(), 128); }).text,
              WorkerText("Ошибка в методе \"Utils::FileHdd::Read()\".",
                         "На итерации 0 не прочитаны данные из файла:", file.Path, 0));
    EXPECT_EQ(file.Handle, nullptr);
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
}

TEST_F(FileHddTest, NoBytesMakeNoSystemCall) {
    FileHdd file;
    Open(file);
    char byte = 0;
    Fault::Arm({.call = Fault::Call::Any, .error = 5});

    EXPECT_EQ(file.Read(&byte, 0), 0u);
    EXPECT_EQ(file.Write(&byte, 0), 0u);
    EXPECT_EQ(Fault::Calls(Fault::Call::Any), 0u);
    // The unused fault would otherwise hit the destructor's CloseHandle and leave the file open,
    // failing the count in TearDown.
    Fault::Disarm();
}

// One call moves at most 0xFFFFFFFF bytes, so the largest 32-bit count is exactly one piece.
std::vector<DWORD> asked;

// Reports the whole count as moved without touching the buffer, which lets the test pass a single
// byte as the buffer for 0xFFFFFFFF.
BOOL WINAPI PretendRead(HANDLE, LPVOID, DWORD count, LPDWORD moved, LPOVERLAPPED) {
    asked.push_back(count);
    *moved = count;
    return TRUE;
}

BOOL WINAPI PretendWrite(HANDLE, LPCVOID, DWORD count, LPDWORD moved, LPOVERLAPPED) {
    asked.push_back(count);
    *moved = count;
    return TRUE;
}

TEST_F(FileHddTest, TheLargestCountIsMovedInOneCall) {
    // A copy of the whole table, since the replaced entries would otherwise stay in place for
    // later tests.
    const Sys::Calls saved = Sys::Table();
    Sys::Table().ReadFile = PretendRead;
    Sys::Table().WriteFile = PretendWrite;
    asked.clear();
    FileHdd file;
    // AutoClose is off so that the destructor does not try to close the made-up handle.
    file.Init("", FakeHandle(0x40), false);
    char byte = 0;

    EXPECT_EQ(file.Read(&byte, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(file.Write(&byte, 0xFFFFFFFF), 0xFFFFFFFFu);
    Sys::Table() = saved;
    // One entry from the read and one from the write: neither count was split.
    EXPECT_EQ(asked, (std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(FileHddTest, FailedCloseWritesAndThrowsTheHandleInHexDigits) {
    // The digits are padded to at least eight, so 0xABC becomes 00000ABC, while the eleven digits
    // of 0x123456789AB are kept whole.
    const std::pair<std::uintptr_t, const char*> cases[] = {
        {0xABC, "00000ABC"}, {0x8000001C, "8000001C"}, {0x123456789AB, "123456789AB"}};
    for (const auto& [value, digits] : cases) {
        SCOPED_TRACE(digits);
        FileHdd file;
        file.Init(path, nullptr, true);
        const Testing::SystemRecorder recorder;
        // The fault stops the call before the system sees the made-up handle.
        Fault::Arm({.call = Fault::Call::CloseHandle, .error = 6});

        EXPECT_EQ(Testing::CatchThrown([&] { file.Close(FakeHandle(value)); }).text, CloseText(path, digits, 6));
        EXPECT_EQ(recorder.Output(), CloseText(path, digits, 6) + "\n");
    }
}

TEST_F(FileHddTest, FailedCloseOfTheOwnFileKeepsItsHandle) {
    FileHdd file;
    Open(file);
    const HANDLE held = file.Handle;
    const Testing::SystemRecorder recorder;
    Fault::Arm({.call = Fault::Call::CloseHandle, .error = 6});

    EXPECT_EQ(Testing::CatchThrown([&] { file.Close(file.Handle); }).text,
              CloseText(path, EightHexDigits(held), 6));
    // Keeping the handle gives the destructor another chance to close the file; the count in
    // TearDown holds only if that second attempt succeeds.
    EXPECT_EQ(file.Handle, held);
}

TEST_F(FileHddTest, CloseOfHandle0DoesNothing) {
    FileHdd file;
    file.Init(path, nullptr, true);
    const Testing::SystemRecorder recorder;
    Fault::Arm({.call = Fault::Call::Any, .error = 6});

    EXPECT_NO_THROW(file.Close(nullptr));
    EXPECT_EQ(Fault::Calls(Fault::Call::Any), 0u);
    EXPECT_EQ(recorder.Output(), "");
}

DWORD WINAPI FailToMovePointer(HANDLE, LONG, PLONG, DWORD) {
    // INVALID_SET_FILE_POINTER can also be a valid low half of a position, so the last error has
    // to be non-zero for the result to mean failure.
    Sys::RealCalls().SetLastError(131);
    return INVALID_SET_FILE_POINTER;
}

TEST_F(FileHddTest, AFailedCloseAfterAFailedWorkerReportsTheClose) {
    FileHdd file;
    Open(file);
    const HANDLE held = file.Handle;
    const Testing::SystemRecorder recorder;
    const Sys::Calls saved = Sys::Table();
    // The pointer failure comes from the table because the armed fault is needed for the close
    // that follows it.
    Sys::Table().SetFilePointer = FailToMovePointer;
    Fault::Arm({.call = Fault::Call::CloseHandle, .error = 6});

    const Testing::Thrown thrown = Testing::CatchThrown([&] { file.SetPointer(4, FILE_BEGIN); });
    Sys::Table() = saved;

    // Closing happens before the positioning error is reported, so a failing close replaces it:
    // just the close text is written and thrown.
    EXPECT_EQ(thrown.text, CloseText(path, EightHexDigits(held), 6));
    EXPECT_EQ(recorder.Output(), CloseText(path, EightHexDigits(held), 6) + "\n");
}

TEST_F(FileHddTest, DestructionClosesTheFileOnlyWithAutoClose) {
    HANDLE kept = nullptr;
    {
        FileHdd file;
        Open(file, false);
        // The object is gone after the block, so this copy is the one way left to close the file.
        kept = file.Handle;
    }
    EXPECT_EQ(Sys::OpenFiles(), openBefore + 1);
    Sys::CloseHandle(kept);
}

TEST_F(FileHddTest, DestructionSwallowsAFailedCloseAfterWritingIt) {
    // Declared outside the block so that it is still recording when the destructor runs.
    const Testing::SystemRecorder recorder;
    HANDLE held = nullptr;
    {
        FileHdd file;
        Open(file);
        held = file.Handle;
        Fault::Arm({.call = Fault::Call::CloseHandle, .error = 6});
    }
    EXPECT_EQ(recorder.Output(), CloseText(path, EightHexDigits(held), 6) + "\n");
    // The failed close left the file open with no owner. This second close goes through, as the
    // count below shows.
    Sys::CloseHandle(held);
    EXPECT_EQ(Sys::OpenFiles(), openBefore);
}

}  // namespace
