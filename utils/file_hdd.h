// One disk file, opened, sized, positioned, read, written and closed through the system's file
// functions. Every failure is thrown as a ready-made text naming the method, the file and the
// system error; a missing handle and a failed close are also written to the console.
#pragma once

#include <cstdint>
#include <string>

#include "base.h"
#include "platform/win32.h"

namespace Utils {

class FileHdd : public virtual Base {
public:
    FileHdd() = default;
    ~FileHdd() override;

    // Re-initialises the object for a file given by path, by an open handle, or both. Closes the
    // held file first when AutoClose is set.
    void Init(const std::string& path, HANDLE handle, bool autoClose);

    // Opens path with the object's access, sharing, flags and template. Returns the handle, or 0
    // when the open failed without a recorded error; the caller stores it in Handle.
    HANDLE PrimeCreate(const std::string& path, std::uint32_t disposition);
    static std::string DispositionName(std::uint32_t disposition);

    // Throws (after writing it to the console) the missing-handle text when handle is 0.
    void CheckHandle(HANDLE handle, const std::string& operationName) const;

    std::uint32_t Size(HANDLE handle);
    std::uint32_t Size32();
    std::uint64_t PrimeSetPointer(HANDLE handle, std::int32_t distance, std::uint32_t moveMethod);
    std::uint64_t SetPointer(std::int32_t distance, std::uint32_t moveMethod);
    std::uint32_t PrimeRead(HANDLE handle, void* buffer, std::uint32_t byteCount);
    std::uint32_t Read(void* buffer, std::uint32_t byteCount);
    std::uint32_t PrimeWrite(HANDLE handle, const void* buffer, std::uint32_t byteCount);
    std::uint32_t Write(const void* buffer, std::uint32_t byteCount);
    void Close(HANDLE handle);

    bool AutoClose = true;
    std::uint32_t DesiredAccess = 0xC0000000;
    std::uint32_t FlagsAndAttributes = 0x80;
    std::uint32_t ShareMode = 3;
    HANDLE Handle = nullptr;
    HANDLE TemplateFile = nullptr;
    std::string Extension;
    std::string FileName;
    std::string Name;
    std::string Path;
    std::string Folder;

private:
    void Reset();
};

}  // namespace Utils
