// One disk file, opened, sized, positioned, read, written and closed through the system's file
// functions. Every failure is thrown as a ready-made text naming the method, the file and the
// system error; a missing handle and a failed close are also written to the console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base.h"
#include "platform/win32.h"

namespace Utils {

class FileHdd : public virtual Base {
public:
    static constexpr std::uint32_t DefaultDesiredAccess = 0xC0000000;  // read and write
    static constexpr std::uint32_t DefaultFlagsAndAttributes = 0x80;   // a normal file
    static constexpr std::uint32_t DefaultShareMode = 3;               // others may read and write

    FileHdd() = default;
    // Closes the held file when AutoClose is set. A failed close is only written to the console.
    ~FileHdd() override;

    // Re-initialises the object for a file given by path, by an open handle, or both. Closes the
    // held file first when AutoClose is set.
    void Init(std::string path, HANDLE handle, bool autoClose);

    // Opens path with the object's access, sharing, flags and template. Returns the handle, or 0
    // when the open failed without a recorded error; the caller stores it in Handle.
    HANDLE PrimeCreate(const std::string& path, std::uint32_t disposition);
    // The Windows name of a creation disposition, "UNKNOWN" for a value that has none.
    static std::string DispositionName(std::uint32_t disposition);

    // Throws (after writing it to the console) the missing-handle text when handle is 0.
    void CheckHandle(HANDLE handle, std::string_view operationName) const;

    // The workers close the file before throwing, except Size, which leaves it open.
    std::uint32_t Size(HANDLE handle);
    std::uint32_t Size32();
    std::uint64_t PrimeSetPointer(HANDLE handle, std::int32_t distance, std::uint32_t moveMethod);
    std::uint64_t SetPointer(std::int32_t distance, std::uint32_t moveMethod);
    std::uint32_t PrimeRead(HANDLE handle, void* buffer, std::uint32_t byteCount);
    std::uint32_t Read(void* buffer, std::uint32_t byteCount);
    std::uint32_t PrimeWrite(HANDLE handle, const void* buffer, std::uint32_t byteCount);
    std::uint32_t Write(const void* buffer, std::uint32_t byteCount);
    // Does nothing for handle 0; Handle becomes 0 when it is the handle closed.
    void Close(HANDLE handle);

    bool AutoClose = true;
    std::uint32_t DesiredAccess = DefaultDesiredAccess;
    std::uint32_t FlagsAndAttributes = DefaultFlagsAndAttributes;
    std::uint32_t ShareMode = DefaultShareMode;
    HANDLE Handle = nullptr;
    HANDLE TemplateFile = nullptr;
    std::string Extension;
    std::string FileName;
    std::string Name;
    std::string Path;
    std::string Folder;

private:
    void Reset();
    void CloseOwnHandle();
    void DerivePathParts();
    std::string WorkerFailureText(const std::string& header, const std::string& what,
                                  std::uint32_t error) const;
    [[noreturn]] void CloseAndThrow(HANDLE handle, const std::string& text);
    struct Transfer;
    template <class MovePiece>
    std::uint32_t MoveInPieces(HANDLE handle, std::uint32_t byteCount, const Transfer& transfer, MovePiece movePiece);
};

}  // namespace Utils
