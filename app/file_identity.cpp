#include "file_identity.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/sys.h"
#include "utils/error_text.h"
#include "utils/paths.h"

namespace {

constexpr std::string_view kSymbolFileName = "symbols.sel";
// The longest path the system has, with its terminating zero: the final path takes one call. An
// answer not below the buffer's size says it is too small (Windows counts the zero, Wine not).
constexpr DWORD kLongestFinalPath = 32768;
constexpr std::string_view kLongPathPrefix = "\\\\?\\";
constexpr std::string_view kNetworkPathPrefix = "\\\\?\\UNC\\";

// Built like the file object's texts: the function, what it could not learn of which file, and
// the system's error.
std::string CallFailureText(const char* function, const char* what, const std::string& path, DWORD error) {
    return Utils::FailureText(std::string("Ошибка в функции \"") + function + "()\".", {what, path}, error);
}

// In the system's long form, \\?\ and the path.
std::string FinalPathOf(const Utils::FileHdd& file) {
    std::string finalPath(kLongestFinalPath, '\0');
    Sys::SetLastError(0);
    const DWORD length = Sys::GetFinalPathNameByHandleA(file.Handle, finalPath.data(), kLongestFinalPath,
                                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= kLongestFinalPath) {
        const DWORD error = Sys::GetLastError();
        throw CallFailureText("FinalPathOf", "Не получен конечный путь к файлу:", file.Path, error);
    }
    finalPath.resize(length);
    return finalPath;
}

// A final path as paths are written elsewhere: without the long-path prefix, and a network path
// with the two backslashes it begins with.
std::string ShownFinalPath(const std::string& finalPath) {
    if (finalPath.starts_with(kNetworkPathPrefix)) return "\\\\" + finalPath.substr(kNetworkPathPrefix.size());
    if (finalPath.starts_with(kLongPathPrefix)) return finalPath.substr(kLongPathPrefix.size());
    return finalPath;
}

char AsciiLower(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

// Windows finds symbols.sel in any letter case; a letter outside ASCII only looks the same.
bool IsSymbolFileName(std::string_view name) {
    return std::equal(name.begin(), name.end(), kSymbolFileName.begin(), kSymbolFileName.end(),
                      [](char left, char right) { return AsciiLower(left) == AsciiLower(right); });
}

// A symbols.sel that is a symbolic link (or another reparse point) leads the write to its target,
// which may be any file of the user's. A target that is itself a symbols.sel, another terminal's,
// is a file the program is meant to sort; a link to a folder on the way is followed as before.
void RefuseLinkToAnotherFile(const Utils::FileHdd& file) {
    const std::string finalPath = FinalPathOf(file);
    if (IsSymbolFileName(Utils::GetLastComponent(finalPath))) return;
    throw "\nФайл \"symbols.sel\" является ссылкой на другой файл:\n" + file.Path + "\nСсылка ведёт к файлу:\n" +
        ShownFinalPath(finalPath) + "\nФайл не отсортирован.";
}

std::uint64_t Joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

FileIdentity IdentityOf(const Utils::FileHdd& file) {
    BY_HANDLE_FILE_INFORMATION information{};
    Sys::SetLastError(0);
    if (!Sys::GetFileInformationByHandle(file.Handle, &information)) {
        const DWORD error = Sys::GetLastError();
        throw CallFailureText("IdentityOf", "Не получены размер и время последней записи файла:", file.Path, error);
    }
    return {Joined(information.nFileSizeHigh, information.nFileSizeLow),
            Joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace

FileIdentity IdentifyOpenedFile(const Utils::FileHdd& file) {
    RefuseLinkToAnotherFile(file);
    return IdentityOf(file);
}

// Programs that ignore share modes (any Linux program) can still truncate or rewrite the file
// while the run sorts what it read; writing then would put the old records over the new ones.
void RefuseChangedFile(const Utils::FileHdd& file, const FileIdentity& opened) {
    if (IdentityOf(file) == opened) return;
    throw "\nФайл \"symbols.sel\" изменён другой программой во время сортировки:\n" + file.Path +
        "\nФайл не отсортирован.";
}
