// The system's message texts, in Russian under a Russian locale and in English otherwise, as
// Windows gives them in the language of the system; each ends in CR LF as there. The Russian
// texts are code page 1251 bytes, the program's own code page.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "user_locale.h"
#include "win32_api.h"

namespace {

// Made only with both wordings, so that no code can lack one.
struct Message {
    constexpr Message(DWORD number, std::string_view inEnglish, std::string_view inRussian)
        : code(number), english(inEnglish), russian(inRussian) {}

    DWORD code;
    std::string_view english;
    std::string_view russian;
};

constexpr Message messages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n",
     "Операция выполнена успешно.\r\n"},
    {1, "Incorrect function.\r\n",
     "Недопустимая функция.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n",
     "Указанный файл не найден.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n",
     "Указанный путь не найден.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n",
     "Не удалось открыть файл.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n",
     "Доступ запрещен.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n",
     "Недопустимый дескриптор.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n",
     "Для выполнения команды не хватает памяти.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n",
     "Файлов больше нет.\r\n"},
    {ERROR_WRITE_PROTECT, "The media is write protected.\r\n",
     "Запись на носитель запрещена.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n",
     "Подключенное к системе устройство не работает.\r\n"},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n",
     "Файл занят другим процессом.\r\n"},
    {ERROR_HANDLE_EOF, "Reached the end of the file.\r\n",
     "Конец файла.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n",
     "Файл с таким именем уже существует.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n",
     "Недопустимый параметр.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n",
     "На диске не хватает места.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n",
     "Буфер, переданный системному вызову, слишком мал.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n",
     "Недопустимое имя файла, папки или метка тома.\r\n"},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file.\r\n",
     "Указатель файла нельзя поставить перед его началом.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n",
     "Нельзя создать файл, который уже существует.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n",
     "Слишком длинное имя файла или расширение.\r\n"},
    {ERROR_DIRECTORY, "The directory name is invalid.\r\n",
     "Недопустимое имя папки.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n",
     "Текст сообщения номер 0x%1 не найден в файле сообщений для %2.\r\n"},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error.\r\n",
     "Запрос не выполнен: ошибка ввода-вывода на устройстве.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n",
     "Недопустимый дескриптор окна.\r\n"},
};

const Message* Find(DWORD code) {
    for (const Message& message : messages)
        if (message.code == code) return &message;
    return nullptr;
}

DWORD Fail(DWORD code) {
    ::SetLastError(code);
    return 0;
}

}  // namespace

// Only system texts are kept, and inserts are never expanded: a text is copied as it stands.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || !buffer) return Fail(ERROR_INVALID_PARAMETER);
    const Message* message = Find(messageId);
    if (!message) return Fail(ERROR_MR_MID_NOT_FOUND);
    const std::string_view text = Linux::LocaleIsRussian() ? message->russian : message->english;
    // The text and its terminating zero must fit; otherwise nothing is written.
    if (text.size() >= size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}
