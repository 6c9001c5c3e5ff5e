// The library's failure texts, built the way the library composes them, for the tests that check
// a failure's exact box or console text. The system's part comes from Utils::SystemErrorText, so
// that it is whatever the platform says about the code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys.h"

namespace Testing {

// A failed PrimeCreate of path with the disposition named dispositionName.
std::string PrimeCreateText(const std::string& path, const std::string& dispositionName, DWORD error);
// A failed Size32, SetPointer, Read or Write: its header line, its second line, then Path.
std::string WorkerText(const std::string& header, const std::string& what, const std::string& path,
                       DWORD error);
// The texts WorkerText is given by each worker; Read and Write at piece 0.
std::string SizeText(const std::string& path, DWORD error);
std::string SetPointerText(const std::string& path, DWORD error);
std::string ReadText(const std::string& path, DWORD error);
std::string WriteText(const std::string& path, DWORD error);
// The job could not ask the system where the open file really is, or its size and last-write time.
std::string FinalPathText(const std::string& path, DWORD error);
std::string ExactFinalPathText(const std::string& path, DWORD error);
std::string IdentityText(const std::string& path, DWORD error);
// The run could not flush a file to the disk, remove the sorting backup at backupPath, or rename a
// backup it keeps.
std::string FlushText(const std::string& path, DWORD error);
std::string RemoveBackupText(const std::string& backupPath, DWORD error);
// Something that is no regular file of one name stands at a backup's name: what it is.
std::string NoBackupAtItsNameText(const std::string& path, const std::string& what);
// Looking at what stands at a backup's name: the call that failed (what it did not get).
std::string WhatStandsAtText(const std::string& path, const std::string& what, DWORD error);
// Opening the backup's folder to flush it, and its flush.
std::string FolderOpenText(const std::string& folder, DWORD error);
std::string FolderFlushText(const std::string& folder, DWORD error);
std::string KeepBackupText(const std::string& backupPath, DWORD error);
// The run found a sorting backup beside the symbols.sel at path that it does not apply, unfinished
// or outdated (the file changed since), and kept it as keptPath.
std::string KeptBackupText(bool incomplete, const std::string& path, const std::string& keptPath);
// The run refuses a file whose sorting would write up to reached bytes beyond the file size limit.
std::string FileSizeLimitText(const std::string& path, std::uint64_t limit, std::uint64_t reached);
// The job refuses a symbols.sel that is a link to target, a file of another name.
std::string LinkText(const std::string& path, const std::string& target);
// The job refuses a symbols.sel that has other names too (hard links), and one of 4 GiB or more.
std::string OtherNamesText(const std::string& path);
std::string TooLargeText(const std::string& path);
// The job could not learn the change time of the open file, or the tag of the reparse point it is.
std::string ChangeTimeText(const std::string& path, DWORD error);
std::string ReparseTagText(const std::string& path, DWORD error);
// The job refuses a symbols.sel that another program changed while it was being sorted.
std::string ChangedText(const std::string& path);
// CheckHandle's text for the worker named operation ("Size", "PrimeRead", ...).
std::string MissingHandleText(const std::string& operation, const std::string& path);
std::string CloseText(const std::string& path, const std::string& handleDigits, DWORD error);
// A handle as the Close text shows it: eight upper-case hexadecimal digits.
std::string EightHexDigits(HANDLE handle);
// A folder search that GetList could not start.
std::string GetListText(DWORD error);

}  // namespace Testing
