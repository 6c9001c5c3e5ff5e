/*
 * Builds the texts, boxes and exit statuses that the tests compare with what a run showed. Fixed
 * wording comes from literals, and callers supply the paths, reasons and numbers put into it.
 * Failure texts about a system call take their tail from SystemErrorText, whose message is
 * obtained by running a helper program once per code and then remembered. Texts are composed with
 * bare LF; WithCrLf or AsWritten turns a finished text into the bytes of the Windows output. The
 * configuration decides which build's output form and exit status are expected.
 */
#include "expected_texts.h"

#include <algorithm>
#include <map>

#include "config.h"
#include "terminal_tree.h"

namespace EndToEnd {

// Puts a CR before each LF, whatever precedes it: "a\nb" becomes "a\r\nb", but "a\r\n" becomes
// "a\r\r\n". Apply it once, to text that still has bare LFs.
std::string WithCrLf(const std::string& lines) {
    std::string written;
    for (char byte : lines) {
        if (byte == '\n') written += '\r';
        written += byte;
    }
    return written;
}

std::string AsWritten(const std::string& lines) { return TheConfig().windows ? WithCrLf(lines) : lines; }

namespace {

// The helper gets the code in decimal and the path of a file, and its answer is read from that
// file after it has ended. The returned string is built before the scratch folder object is
// destroyed, so the file is read while its folder is still held.
std::string AskSystem(unsigned code) {
    ScratchFolder folder;
    const std::filesystem::path text = folder.Root() / "text";
    // The helper gets the path in Wine's form for the Windows build, while the driver reads the
    // same file below by its host path.
    const std::string textWord = TheConfig().windows ? WinePath(text) : text.string();
    RunToEnd(HelperLaunch(TheConfig().systemText, {std::to_string(code), textWord}, folder.Root()));
    return ReadBytes(text);
}

}  // namespace

// The first request for a code runs the helper; later ones return a copy of the stored text.
// Whatever came back first, even an empty text, stays for the life of the process. The map has no
// lock, so calls must not overlap between threads.
std::string SystemMessage(unsigned code) {
    static std::map<unsigned, std::string> known;
    auto found = known.find(code);
    if (found == known.end()) found = known.emplace(code, AskSystem(code)).first;
    return found->second;
}

// The leading LF ends the caller's last line. SizeFailure passes a path without an LF, so "Last
// Error 32." comes right below it; ListingFailure and OpenFailure end their own line first, which
// gives a blank line between.
std::string SystemErrorText(unsigned code) {
    return "\nLast Error " + std::to_string(code) + ".\n" + SystemMessage(code) + "\n";
}

Box NoticeBox() { return {"Quovalinder", "Сортировка закончена.", "information"}; }
// The title has ".exe" here, unlike the notice and the warning box.
Box ErrorBox(const std::string& text) { return {"Quovalinder.exe", text, "error"}; }

int WindowsStatus(const std::vector<Box>&) { return 0; }

// A warning or notice alone gives 0, and so does a run without boxes.
int LinuxStatus(const std::vector<Box>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [](const Box& box) { return box.icon == "error"; }) ? 1 : 0;
}

// Derived from the boxes shown and not from run.status, so comparing the two checks that the
// program's status agrees with what it displayed.
int ExpectedStatus(const UserRun& run) { return TheConfig().windows ? WindowsStatus(run.boxes) : LinuxStatus(run.boxes); }

// Folders appear in the order given, each after a blank line: the quoted name, then its reason on
// the next line. The text ends without an LF, and an empty list leaves just the heading.
Box UnreachedBox(const std::vector<Unreached>& folders) {
    std::string text = "Не отсортированы файлы \"symbols.sel\" в этих каталогах серверов:";
    for (const Unreached& folder : folders) text += "\n\n\"" + folder.name + "\"\n" + folder.reason;
    return {"Quovalinder", text, "warning"};
}

// A const array at namespace scope is local to its source file unless declared extern first, so
// these definitions need the header's declarations for the tests to link to them.
const char kUnreadableName[] = "В имени каталога есть символы, которые приложение не может прочитать.";
const char kForbiddenName[] = "В имени каталога есть символы, недопустимые в Windows.";
const char kNameEndingInDot[] = "Имя каталога оканчивается точкой: Windows не открывает такие каталоги.";
const char kPathTooLong[] = "Путь к файлу длиннее 260 символов.";

const char kNotInTerminal[] = "Приложение находится не в каталогах терминала МТ4.";
const char kNoServerFolders[] = "Отсутствуют каталоги серверов.";

std::string NoSuchFolder(const std::string& word) { return "Нет такого каталога:\n" + word; }

std::string ListingFailure(unsigned code) {
    return "\nОшибка в методе \"Utils::MainFiles::GetList()\".\nНе получен системный дескриптор поиска.\n" +
           SystemErrorText(code);
}

// One LF is added after the system block, which already ends in one, so this text closes with a
// blank line, unlike the listing and size failures.
std::string OpenFailure(const std::string& path, unsigned code) {
    return "\nОшибка в методе \"Utils::FileHdd::PrimeCreate()\".\nНе открыт файл:\n" + path +
           "\nВыполняемые действия с файлом: OPEN_EXISTING\n" + SystemErrorText(code) + "\n";
}

// The phrase in what lands in the middle of a sentence, so it must fit there grammatically and
// carry no final punctuation or LF.
std::string NoBackupAtItsName(const std::string& path, const std::string& what) {
    return "\nПод именем резервной копии файла \"symbols.sel\" находится " + what + ", а не резервная копия:\n" + path +
           "\nФайл не отсортирован.";
}

std::string LockHeldText(const std::string& path) {
    return "\nФайл \"symbols.sel\" занят другим запуском приложения:\n" + path + "\nЕго файл блокировки:\n" + path +
           ".lock\nФайл не отсортирован.";
}

std::string SizeFailure(const std::string& path, unsigned code) {
    return "\nОшибка в методе \"Utils::FileHdd::Size32()\".\nНе получен размер файла:\n" + path +
           SystemErrorText(code);
}

std::string LinkRefusal(const std::string& path, const std::string& target) {
    return "\nФайл \"symbols.sel\" является ссылкой на другой файл:\n" + path + "\nСсылка ведёт к файлу:\n" + target +
           "\nФайл не отсортирован.";
}

std::string RunningTerminalRefusal(const std::string& installationFolder) {
    return "\nТерминал МТ4 запущен из каталога:\n" + installationFolder +
           "\nФайлы \"symbols.sel\" этого терминала не отсортированы.\nЗакройте терминал и запустите приложение снова.";
}

std::string OtherNamesRefusal(const std::string& path) {
    return "\nУ файла \"symbols.sel\" есть и другие имена (жёсткие ссылки):\n" + path + "\nФайл не отсортирован.";
}

std::string TooLargeRefusal(const std::string& path) {
    return "\nФайл \"symbols.sel\" слишком велик (4 ГБ или больше):\n" + path + "\nФайл не отсортирован.";
}

std::string ChangeRefusal(const std::string& path) {
    return "\nФайл \"symbols.sel\" изменён другой программой во время сортировки:\n" + path + "\nФайл не отсортирован.";
}

std::string KeptBackup(bool incomplete, const std::string& path) {
    const std::string why = incomplete ? "Резервная копия файла \"symbols.sel\", оставшаяся от прерванной сортировки, "
                                         "не закончена и не применена:"
                                       : "Файл \"symbols.sel\" изменён другой программой после прерванной сортировки, "
                                         "его резервная копия не применена:";
    // For a path ending in "symbols.sel" the kept name ends in "symbols.sel.partial-backup" or
    // "symbols.sel.old-backup". The interrupted-run tests look for files of these same names on
    // disk, so suffix and file name must change together.
    const std::string kept = path + (incomplete ? ".partial-backup" : ".old-backup");
    return "\n" + why + "\n" + path + "\nКопия сохранена под именем:\n" + kept + "\nФайл не отсортирован.";
}

// Both numbers are printed as plain decimals without grouping: a limit of 50 * 1024 appears as
// 51200. They are 64-bit, so sizes of 4 GiB and more do not wrap.
std::string FileSizeLimitRefusal(const std::string& path, std::uint64_t limit, std::uint64_t reached) {
    return "\nРазмер файлов, которые программе разрешено записывать, ограничен системой: " + std::to_string(limit) +
           " байт, а сортировка файла \"symbols.sel\" записывает до " + std::to_string(reached) + " байт:\n" + path +
           "\nФайл не отсортирован.";
}

namespace Trace {

// This is the whole output at the first key wait. A full trace for one sorted folder then joins
// Discovery, Reading, FolderHeader, ThreeRecordFile, the closing notice and End, in that order.
std::string Start() {
    return "==== START ====================================== Quovalinder ====================================== START ====\n"
           "Для продолжения нажать на \"ENTER\".\n";
}

std::string Discovery(const std::string& startFolder) {
    return "Путь к текущему каталогу:\n\"" + startFolder +
           "\"\nКонтроллируем наличие файла \"symbols.sel\" в текущем каталоге.\n";
}

std::string Reading() { return "Читаем файлы \"symbols.sel\" с инструментами обзора рынка МТ4.\n"; }

std::string RunningTerminal(const std::string& installationFolder) {
    return "Терминал МТ4 запущен из каталога:\n\"" + installationFolder + "\"\n";
}

// The parentheses matter: with braces the string would be the two characters 'o' (111) and '='
// instead of a rule of 111 signs. The folder comes without a trailing backslash.
std::string FolderHeader(const std::string& serverFolder) {
    return "\n" + std::string(111, '=') + "\nТекущий файл:\n" + serverFolder + "\\symbols.sel\n";
}

std::string NotFound(const std::string& serverFolder) {
    return "\nФайл не найден по пути:\n\"" + serverFolder + "\\symbols.sel\"\n\n\n";
}

// The reason must not end in an LF, since the three added here close its line and leave two blank
// ones, as after NotFound.
std::string NotReached(const std::string& serverFolder, const std::string& reason) {
    return "\nФайл недоступен по пути:\n\"" + serverFolder + "\\symbols.sel\"\n" + reason + "\n\n\n";
}

// In the raw string every space and line break is expected output, so it must not be reindented.
// The tables show one pass per place. In the first, NEW starts as GBPUSD, gives way to EURUSD at
// letter 0 (E before G), then to EURGBP at letter 3 (G before U), which takes place 0. The second
// pass picks EURUSD and the third is left with GBPUSD.
std::string ThreeRecordFile() {
    return R"(Размер файла "symbols.sel": 388 байт.
В файле "symbols.sel" зарегистрировано 3 инструментов.
+----------------+
|  ИНСТРУМЕНТЫ   |
+---+------------+
| № |   TOOLS    |
+---+------------+
|  0|      GBPUSD|
|  1|      EURUSD|
|  2|      EURGBP|
+---+------------+

+---------------------------------------------+
|           СОРТИРОВКА ИНСТРУМЕНТОВ           |
+---+------------+---+---+------------+---+---+
| № |    NEW     |smb| № |    OLD     |smb|Ltr|
+---+------------+---+---+------------+---+---+
|  0|      GBPUSD|  G|  0|      GBPUSD|  G|  0|
|  0|      GBPUSD|  G|  1|      EURUSD|  E|  0|
|  0|      EURUSD|  U|  1|      EURUSD|  U|  1|
|  0|      EURUSD|  E|  2|      EURGBP|  E|  0|
|  0|      EURUSD|  U|  2|      EURGBP|  U|  1|
|  0|      EURUSD|  R|  2|      EURGBP|  R|  2|
|  0|      EURUSD|  U|  2|      EURGBP|  G|  3|
|  0|      EURGBP|  B|  2|      EURGBP|  B|  4|
+---------------------------------------------+
|           СОРТИРОВКА ИНСТРУМЕНТОВ           |
+---+------------+---+---+------------+---+---+
| № |    NEW     |smb| № |    OLD     |smb|Ltr|
+---+------------+---+---+------------+---+---+
|  1|      GBPUSD|  G|  0|      GBPUSD|  G|  0|
|  1|      GBPUSD|  G|  1|      EURUSD|  E|  0|
|  1|      EURUSD|  U|  1|      EURUSD|  U|  1|
+---------------------------------------------+
|           СОРТИРОВКА ИНСТРУМЕНТОВ           |
+---+------------+---+---+------------+---+---+
| № |    NEW     |smb| № |    OLD     |smb|Ltr|
+---+------------+---+---+------------+---+---+
|  2|      GBPUSD|  G|  0|      GBPUSD|  G|  0|
+---+------------+---+---+------------+---+---+

Файл "symbols.sel" записан с размером 384 байт.
)";
}

// The second key wait follows this banner, so the output already ends with it while the program is
// still running.
std::string End() {
    return "==== END ======================================== Quovalinder ======================================== END ====\n";
}

}  // namespace Trace
}  // namespace EndToEnd
