#include "file_hdd.h"

#include <array>
#include <iomanip>
#include <sstream>
#include <utility>

#include "console.h"
#include "error_text.h"
#include "paths.h"
#include "platform/sys.h"

namespace Utils {
namespace {

// The program's contract: thrown as a plain (non-constant) character pointer, which main catches as char*.
char missingInitialiserText[] =
    "Метод \"Utils::FileHdd::Init()\".\n"
    "Не указаны путь к файлу и системный дескриптор файла.\n"
    "Необходимо указать хотя бы один инициализатор.";

constexpr std::array<const char*, 6> kDispositionNames = {
    "EMPTY", "CREATE_NEW", "CREATE_ALWAYS", "OPEN_EXISTING", "OPEN_ALWAYS", "TRUNCATE_EXISTING"};

// The most bytes one ReadFile or WriteFile call can move.
constexpr std::uint32_t kLargestPiece = 0xFFFFFFFF;

// Eight upper-case hexadecimal digits, zero padded; a wider value keeps all its digits.
std::string HandleDigits(HANDLE handle) {
    std::ostringstream digits;
    digits << std::uppercase << std::hex << std::setfill('0') << std::setw(8)
           << reinterpret_cast<std::uintptr_t>(handle);
    return digits.str();
}

}  // namespace

// One direction of PrimeRead and PrimeWrite: its name and texts.
struct FileHdd::Transfer {
    const char* operationName;
    const char* header;
    const char* failure;  // follows "На итерации <piece>"
};

FileHdd::~FileHdd() {
    try {
        CloseOwnHandle();
    } catch (...) {
        // Close has already written its text to the console. Letting it out would end the
        // process, and the object may be destroyed while another failure is unwinding.
    }
}

// The program's contract: the path is checked before the old file closes, the initialisers after the reset.
void FileHdd::Init(std::string path, HANDLE handle, bool autoClose) {
    // The program's contract: "не правильный" is spelled so.
    if (!path.empty() && !IsValidPath(path))
        throw "Ошибка в методе \"Utils::FileHdd::Init()\".\nУказан не правильный путь:\n" + path;
    CloseOwnHandle();
    Reset();
    AutoClose = autoClose;
    Handle = handle;
    Path = std::move(path);
    if (!Path.empty()) DerivePathParts();
    if (Path.empty() && !Handle) throw missingInitialiserText;
}

HANDLE FileHdd::PrimeCreate(const std::string& path, std::uint32_t disposition) {
    // The program's contract, here and in every worker: the last error is cleared right before the call.
    Sys::SetLastError(0);
    HANDLE file = Sys::CreateFileA(path.c_str(), DesiredAccess, ShareMode, nullptr, disposition,
                                   FlagsAndAttributes, TemplateFile);
    if (file != INVALID_HANDLE_VALUE && file != nullptr) return file;
    const DWORD error = Sys::GetLastError();
    // The program's contract: no recorded error is no report; the next worker's CheckHandle reports it.
    if (error == 0) return nullptr;
    // The program's contract: this text alone ends with a line feed after the system error text.
    throw FailureText("Ошибка в методе \"Utils::FileHdd::PrimeCreate()\".",
                      {"Не открыт файл:", path, "Выполняемые действия с файлом: " + DispositionName(disposition), ""},
                      error) + "\n";
}

std::string FileHdd::DispositionName(std::uint32_t disposition) {
    return disposition < kDispositionNames.size() ? kDispositionNames[disposition] : "UNKNOWN";
}

void FileHdd::CheckHandle(HANDLE handle, std::string_view operationName) const {
    if (handle) return;
    const std::string text = "\nМетод \"Utils::FileHdd::CheckHandle()\" обнаружил ошибку!\n"
                             "Метод \"Utils::FileHdd::" + std::string(operationName) + "()\" не может быть выполнен.\n"
                             "Отсутствует системный дескриптор файла:\n\"" + Path + "\"\n"
                             "Вероятно, файл не открыт.";
    Console::WriteLine(text);
    throw text;
}

std::uint32_t FileHdd::Size(HANDLE handle) {
    CheckHandle(handle, "Size");
    Sys::SetLastError(0);
    const DWORD size = Sys::GetFileSize(handle, nullptr);
    if (size != INVALID_FILE_SIZE) return static_cast<std::uint32_t>(size);
    const DWORD error = Sys::GetLastError();
    throw WorkerFailureText("Ошибка в методе \"Utils::FileHdd::Size32()\".", "Не получен размер файла:",
                            error);
}

std::uint32_t FileHdd::Size32() { return Size(Handle); }

std::uint64_t FileHdd::PrimeSetPointer(HANDLE handle, std::int32_t distance, std::uint32_t moveMethod) {
    CheckHandle(handle, "PrimeSetPointer");
    Sys::SetLastError(0);
    const DWORD position = Sys::SetFilePointer(handle, distance, nullptr, moveMethod);
    if (position != INVALID_SET_FILE_POINTER) return position;
    const DWORD error = Sys::GetLastError();
    CloseAndThrow(handle, WorkerFailureText("Ошибка в методе \"Utils::FileHdd::SetPointer()\".",
                                            "Не смещён файловый указатель в файле:", error));
}

std::uint64_t FileHdd::SetPointer(std::int32_t distance, std::uint32_t moveMethod) {
    return PrimeSetPointer(Handle, distance, moveMethod);
}

std::uint32_t FileHdd::PrimeRead(HANDLE handle, void* buffer, std::uint32_t byteCount) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    static constexpr Transfer reading = {"PrimeRead", "Ошибка в методе \"Utils::FileHdd::Read()\".",
                                         " не прочитаны данные из файла:"};
    return MoveInPieces(handle, byteCount, reading, [&](std::uint64_t offset, DWORD asked, DWORD* moved) {
        return Sys::ReadFile(handle, bytes + offset, asked, moved, nullptr);
    });
}

std::uint32_t FileHdd::Read(void* buffer, std::uint32_t byteCount) { return PrimeRead(Handle, buffer, byteCount); }

std::uint32_t FileHdd::PrimeWrite(HANDLE handle, const void* buffer, std::uint32_t byteCount) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    static constexpr Transfer writing = {"PrimeWrite", "Ошибка в методе \"Utils::FileHdd::Write()\".",
                                         " не записаны данные в файл:"};
    return MoveInPieces(handle, byteCount, writing, [&](std::uint64_t offset, DWORD asked, DWORD* moved) {
        return Sys::WriteFile(handle, bytes + offset, asked, moved, nullptr);
    });
}

std::uint32_t FileHdd::Write(const void* buffer, std::uint32_t byteCount) {
    return PrimeWrite(Handle, buffer, byteCount);
}

void FileHdd::Close(HANDLE handle) {
    // The program's contract: the last error is cleared even when there is no file to close.
    Sys::SetLastError(0);
    if (!handle) return;
    if (Sys::CloseHandle(handle)) {
        if (handle == Handle) Handle = nullptr;
        return;
    }
    const DWORD error = Sys::GetLastError();
    const std::string text =
        FailureText("Ошибка в методе \"Utils::FileHdd::Close()\".",
                    {"Не закрыт файл:", "\"" + Path + "\"", "Системный дескриптор: " + HandleDigits(handle)}, error);
    Console::WriteLine(text);
    throw text;
}

void FileHdd::Reset() {
    AutoClose = true;
    DesiredAccess = DefaultDesiredAccess;
    FlagsAndAttributes = DefaultFlagsAndAttributes;
    ShareMode = DefaultShareMode;
    Handle = nullptr;
    TemplateFile = nullptr;
    Extension.clear();
    FileName.clear();
    Name.clear();
    Path.clear();
    Folder.clear();
}

void FileHdd::CloseOwnHandle() {
    if (AutoClose && Handle) Close(Handle);
}

void FileHdd::DerivePathParts() {
    Folder = GetFolderPart(Path);
    FileName = GetLastComponent(Path);
    // A path without a backslash stands for both.
    if (Folder.empty()) {
        Folder = Path;
        FileName = Path;
    }
    Name = GetNameNoExtension(FileName);
    Extension = GetExtension(FileName);
}

// The failure text is complete, and the last error read, before the file is closed.
std::string FileHdd::WorkerFailureText(const std::string& header, const std::string& what,
                                       std::uint32_t error) const {
    return FailureText(header, {what, Path}, error);
}

// A failed close throws its own text in place of text.
void FileHdd::CloseAndThrow(HANDLE handle, const std::string& text) {
    Close(handle);
    throw text;
}

// Moves byteCount bytes in pieces of at most kLargestPiece; a piece fails when its call fails or
// moves other than the bytes asked for.
template <class MovePiece>
std::uint32_t FileHdd::MoveInPieces(HANDLE handle, std::uint32_t byteCount, const Transfer& transfer,
                                    MovePiece movePiece) {
    CheckHandle(handle, transfer.operationName);
    const std::uint32_t remainder = byteCount % kLargestPiece;
    const std::uint64_t pieceCount = byteCount / kLargestPiece + (remainder != 0 ? 1 : 0);
    const std::uint32_t lastPiece = remainder != 0 ? remainder : kLargestPiece;
    std::uint32_t total = 0;
    for (std::uint64_t piece = 0; piece < pieceCount; ++piece) {
        const DWORD asked = piece == pieceCount - 1 ? lastPiece : kLargestPiece;
        DWORD moved = 0;
        Sys::SetLastError(0);
        if (!movePiece(piece * kLargestPiece, asked, &moved) || moved != asked) {
            const DWORD error = Sys::GetLastError();
            CloseAndThrow(handle, WorkerFailureText(transfer.header,
                                                    "На итерации " + std::to_string(piece) + transfer.failure,
                                                    error));
        }
        total += static_cast<std::uint32_t>(moved);
    }
    return total;
}

}  // namespace Utils
