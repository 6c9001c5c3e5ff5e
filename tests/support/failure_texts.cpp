/*
 * Composes the exact Russian texts a failure is expected to show, by joining fixed lines with the
 * caller's paths and details. A text for a failed system call also takes the error code and puts
 * the wording of Utils::SystemErrorText behind it, so the result depends on the code passed in and
 * not on the thread's last error. The refusals to sort take no code and close with the line that
 * the file is not sorted. No state is kept between calls, and every line break counts, since the
 * texts are meant for exact comparison.
 */
#include "failure_texts.h"

#include <cstdint>
#include <cstdio>

#include "utils/error_text.h"

namespace Testing {

// Here the path and the disposition each end their own line, and one more line break follows the
// system's text. The worker texts have neither the break after the path nor the one at the end.
std::string PrimeCreateText(const std::string& path, const std::string& dispositionName, DWORD error) {
    return "\nОшибка в методе \"Utils::FileHdd::PrimeCreate()\".\nНе открыт файл:\n" + path +
           "\nВыполняемые действия с файлом: " + dispositionName + "\n" + Utils::SystemErrorText(error) + "\n";
}

std::string WorkerText(const std::string& header, const std::string& what, const std::string& path,
                       DWORD error) {
    // Nothing is put between the path and the system's text, so any separator there has to come
    // from SystemErrorText itself. With header H, what W and path P the result is a line break, H,
    // W and P on lines of their own, then the system's text directly behind P.
    return "\n" + header + "\n" + what + "\n" + path + Utils::SystemErrorText(error);
}

std::string SizeText(const std::string& path, DWORD error) {
    return WorkerText("Ошибка в методе \"Utils::FileHdd::Size32()\".", "Не получен размер файла:", path, error);
}

std::string SetPointerText(const std::string& path, DWORD error) {
    return WorkerText("Ошибка в методе \"Utils::FileHdd::SetPointer()\".", "Не смещён файловый указатель в файле:",
                      path, error);
}

// The iteration number is fixed at 0, so this matches only a failure on the first piece. A failure
// on a later piece needs WorkerText with a second line of its own.
std::string ReadText(const std::string& path, DWORD error) {
    return WorkerText("Ошибка в методе \"Utils::FileHdd::Read()\".", "На итерации 0 не прочитаны данные из файла:",
                      path, error);
}

std::string WriteText(const std::string& path, DWORD error) {
    return WorkerText("Ошибка в методе \"Utils::FileHdd::Write()\".", "На итерации 0 не записаны данные в файл:",
                      path, error);
}

std::string FinalPathText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"FinalPathOf()\".\nНе получен конечный путь к файлу:\n" + path +
           Utils::SystemErrorText(error);
}

std::string ExactFinalPathText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"ExactFinalPathOf()\".\nНе получен конечный путь к файлу:\n" + path +
           Utils::SystemErrorText(error);
}

std::string ChangeTimeText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"ChangeTimeOf()\".\nНе получено время изменения файла:\n" + path +
           Utils::SystemErrorText(error);
}

std::string ReparseTagText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"ReparseTagOf()\".\nНе получен вид точки повторного анализа файла:\n" + path +
           Utils::SystemErrorText(error);
}

std::string OtherNamesText(const std::string& path) {
    return "\nУ файла \"symbols.sel\" есть и другие имена (жёсткие ссылки):\n" + path + "\nФайл не отсортирован.";
}

std::string TooLargeText(const std::string& path) {
    return "\nФайл \"symbols.sel\" слишком велик (4 ГБ или больше):\n" + path + "\nФайл не отсортирован.";
}

std::string IdentityText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"IdentityOf()\".\nНе получены размер и время последней записи файла:\n" + path +
           Utils::SystemErrorText(error);
}

std::string FlushText(const std::string& path, DWORD error) {
    return "\nОшибка в функции \"FlushToDisk()\".\nНе записаны на диск данные файла:\n" + path +
           Utils::SystemErrorText(error);
}

// The phrase in what lands in the middle of a sentence, before a comma, so it must carry no full
// stop or line break. In WhatStandsAtText the parameter of the same name is a whole line instead.
std::string NoBackupAtItsNameText(const std::string& path, const std::string& what) {
    return "\nПод именем резервной копии файла \"symbols.sel\" находится " + what + ", а не резервная копия:\n" + path +
           "\nФайл не отсортирован.";
}

std::string WhatStandsAtText(const std::string& path, const std::string& what, DWORD error) {
    return "\nОшибка в функции \"WhatStandsAt()\".\n" + what + "\n" + path + Utils::SystemErrorText(error);
}

std::string FolderOpenText(const std::string& folder, DWORD error) {
    return "\nОшибка в функции \"FlushFolder()\".\nНе открыт каталог:\n" + folder + Utils::SystemErrorText(error);
}

// Shares its header line with FolderOpenText, as both steps belong to FlushFolder; only the second
// line tells a failed open from a failed flush.
std::string FolderFlushText(const std::string& folder, DWORD error) {
    return "\nОшибка в функции \"FlushFolder()\".\nНе записан на диск каталог:\n" + folder + Utils::SystemErrorText(error);
}

std::string RemoveBackupText(const std::string& backupPath, DWORD error) {
    return "\nОшибка в функции \"RemoveSortingBackup()\".\nНе удалена резервная копия файла:\n" + backupPath +
           Utils::SystemErrorText(error);
}

std::string KeepBackupText(const std::string& backupPath, DWORD error) {
    return "\nОшибка в функции \"KeepSortingBackup()\".\nНе переименована резервная копия файла:\n" + backupPath +
           Utils::SystemErrorText(error);
}

std::string KeptBackupText(bool incomplete, const std::string& path, const std::string& keptPath) {
    // The flag picks the reason alone: true says the backup is unfinished, false that the file was
    // changed after the interrupted sort. Both cases go on with the same path lines.
    const std::string why = incomplete ? "Резервная копия файла \"symbols.sel\", оставшаяся от прерванной сортировки, "
                                         "не закончена и не применена:"
                                       : "Файл \"symbols.sel\" изменён другой программой после прерванной сортировки, "
                                         "его резервная копия не применена:";
    return "\n" + why + "\n" + path + "\nКопия сохранена под именем:\n" + keptPath + "\nФайл не отсортирован.";
}

// Both sizes appear as plain decimal byte counts, the limit first: limit 1000 and reached 2048
// give "1000 байт" and then "2048 байт". They have the same type, so the compiler does not notice
// swapped arguments.
std::string FileSizeLimitText(const std::string& path, std::uint64_t limit, std::uint64_t reached) {
    return "\nРазмер файлов, которые программе разрешено записывать, ограничен системой: " + std::to_string(limit) +
           " байт, а сортировка файла \"symbols.sel\" записывает до " + std::to_string(reached) + " байт:\n" + path +
           "\nФайл не отсортирован.";
}

std::string LinkText(const std::string& path, const std::string& target) {
    return "\nФайл \"symbols.sel\" является ссылкой на другой файл:\n" + path + "\nСсылка ведёт к файлу:\n" + target +
           "\nФайл не отсортирован.";
}

std::string ChangedText(const std::string& path) {
    return "\nФайл \"symbols.sel\" изменён другой программой во время сортировки:\n" + path + "\nФайл не отсортирован.";
}

// The operation is given without parentheses, which are added here: "Size" becomes
// "Utils::FileHdd::Size()". The path stands in quotes, as it does in CloseText.
std::string MissingHandleText(const std::string& operation, const std::string& path) {
    return "\nМетод \"Utils::FileHdd::CheckHandle()\" обнаружил ошибку!\n"
           "Метод \"Utils::FileHdd::" + operation + "()\" не может быть выполнен.\n"
           "Отсутствует системный дескриптор файла:\n\"" + path + "\"\nВероятно, файл не открыт.";
}

std::string CloseText(const std::string& path, const std::string& handleDigits, DWORD error) {
    return "\nОшибка в методе \"Utils::FileHdd::Close()\".\nНе закрыт файл:\n\"" + path +
           "\"\nСистемный дескриптор: " + handleDigits + Utils::SystemErrorText(error);
}

std::string EightHexDigits(HANDLE handle) {
    char digits[32];
    // Eight is a minimum width, not a limit: 0x1C gives "0000001C", while a value needing nine
    // digits keeps all nine. The cast to unsigned long long matches the llX format whatever the
    // pointer size, and the buffer has room for the 16 digits of a 64-bit handle.
    std::snprintf(digits, sizeof digits, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    return digits;
}

std::string GetListText(DWORD error) {
    return "\nОшибка в методе \"Utils::MainFiles::GetList()\".\nНе получен системный дескриптор поиска.\n" +
           Utils::SystemErrorText(error);
}

}  // namespace Testing
