// The system's message texts, in the English wording of Windows, each ending in CR LF as there.
#include <cstring>
#include <string_view>

#include "win32_api.h"

namespace {

struct Message {
    DWORD code;
    std::string_view text;
};

constexpr Message messages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
    {ERROR_WRITE_PROTECT, "The media is write protected.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, "Reached the end of the file.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
    {ERROR_DIRECTORY, "The directory name is invalid.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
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
    // The text and its terminating zero must fit; otherwise nothing is written.
    if (message->text.size() >= size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, message->text.data(), message->text.size());
    buffer[message->text.size()] = '\0';
    return static_cast<DWORD>(message->text.size());
}
