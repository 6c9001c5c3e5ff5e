/*
 * Sorts whatever stands at a path into one kind, by opening it once and asking the handle, and
 * lets the caller go on only with nothing or a plain file there. The questions run from the
 * coarsest to the finest, and the first that fits decides. A failed system call is thrown as text,
 * so doubt never passes for a free name.
 */
#include "backup_names.h"

#include <algorithm>
#include <string_view>

#include "call_failure_text.h"
#include "file_identity.h"
#include "platform/sys.h"
#include "system_handle.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool Invalid(HANDLE handle) { return handle == INVALID_HANDLE_VALUE || handle == nullptr; }

// Only A to Z are folded; other code page bytes, such as Cyrillic letters, must match exactly.
char AsciiLower(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

bool SameAsciiCaseAside(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

// Under Wine a link to a file looks like the file itself, to the search and to an open alike; only
// its final path, which is its target's, tells it.
bool LeadsElsewhere(HANDLE handle, const std::string& path) {
    // The path must be spelled in full, as the final path is once its prefix is off: a relative
    // one would differ and be taken for a link.
    return !SameAsciiCaseAside(ShownFinalPath(FinalPathByHandle(handle, path, "WhatStandsAt")), path);
}

std::string WhatItIs(AtName what) {
    switch (what) {
    case AtName::Link:
        return "ссылка";
    case AtName::Folder:
        return "каталог";
    case AtName::Pipe:
        return "канал (FIFO)";
    case AtName::Device:
        return "устройство";
    // Stands for OtherNames: OwnFileAt returns for Nothing and File before it asks for a word.
    default:
        return "файл с другими именами (жёсткими ссылками)";
    }
}

}  // namespace

// Opened for no access, sharing everything, as the link or folder itself: no data is read, no FIFO
// waited on, and no other opener disturbed.
AtName WhatStandsAt(const std::string& path) {
    const auto opened = CallReadingLastError(
        [&] {
            // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened and would end as an
            // error instead of Folder.
            return Sys::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        },
        Invalid);
    if (opened.failed) {
        if (opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND) return AtName::Nothing;
        throw CallFailureText("WhatStandsAt", "Не открыто имя файла:", path, opened.error);
    }
    const SystemHandle handle(opened.result);
    const DWORD type = CheckedCall("WhatStandsAt", "Не получен вид файла:", path,
                                   [&] { return Sys::GetFileType(handle.Get()); },
                                   [](DWORD answer) { return answer == FILE_TYPE_UNKNOWN; });
    // Pipes and devices are answered first, because the file information asked for below is that
    // of a file on disk.
    if (type == FILE_TYPE_PIPE) return AtName::Pipe;
    if (type == FILE_TYPE_CHAR) return AtName::Device;
    BY_HANDLE_FILE_INFORMATION information{};
    CheckedCall("WhatStandsAt", "Не получены сведения о файле:", path,
                [&] { return Sys::GetFileInformationByHandle(handle.Get(), &information); });
    // Tested before the reparse point, so a folder that is also one, such as a junction, is told
    // as Folder.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return AtName::Folder;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return AtName::Link;
    if (information.nNumberOfLinks > 1) return AtName::OtherNames;
    return LeadsElsewhere(handle.Get(), path) ? AtName::Link : AtName::File;
}

bool OwnFileAt(const std::string& path) {
    const AtName what = WhatStandsAt(path);
    if (what == AtName::Nothing || what == AtName::File) return what == AtName::File;
    throw "\nПод именем резервной копии файла \"symbols.sel\" находится " + WhatItIs(what) +
        ", а не резервная копия:\n" + path + "\nФайл не отсортирован.";
}
