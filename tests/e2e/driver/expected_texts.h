// What the user must see, written out here independently of the program's sources: the
// program's own texts byte for byte (code page 1251), the system's texts as the system under
// test gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "user_run.h"

namespace EndToEnd {

// Console output as it reaches a file: the Windows runtime writes each LF as CR LF.
std::string AsWritten(const std::string& lines);
// The Linux program's output as the Windows program writes the same lines.
std::string WithCrLf(const std::string& lines);

// The system's message for an error code, as FormatMessageA gives it on the system under test.
std::string SystemMessage(unsigned code);
// The block that ends every failure text caused by a failed system call.
std::string SystemErrorText(unsigned code);

Box NoticeBox();
Box ErrorBox(const std::string& text);
// The box before the closing notice that names the server folders whose file was not reached:
// each folder's name with its reason.
struct Unreached {
    std::string name;
    std::string reason;
};
Box UnreachedBox(const std::vector<Unreached>& folders);

// Why a server folder's file was not reached.
extern const char kUnreadableName[];  // a name that reached the program with '?'
extern const char kForbiddenName[];   // a name holding a character that no Windows name can
extern const char kNameEndingInDot[];
extern const char kPathTooLong[];     // a symbols.sel path of more than 260 bytes

// The exit status after a run that showed these boxes: the Windows program's is always 0, the
// Linux program's is 1 after an error box, for scripts.
int WindowsStatus(const std::vector<Box>& boxes);
int LinuxStatus(const std::vector<Box>& boxes);
// The same for the build under test.
int ExpectedStatus(const UserRun& run);

// Another program has the file open in a way that the opener's access or sharing conflicts with.
constexpr unsigned kSharingViolation = 32;

extern const char kNotInTerminal[];
// The only word of the command line is an absolute path that names no folder and no symbols.sel.
std::string NoSuchFolder(const std::string& word);
extern const char kNoServerFolders[];
// Utils::MainFiles::GetList cannot start its search.
std::string ListingFailure(unsigned code);
// Utils::FileHdd::PrimeCreate cannot open the file at path.
std::string OpenFailure(const std::string& path, unsigned code);
// Something that is no regular file of one name stands at a backup's name (path): what it is.
std::string NoBackupAtItsName(const std::string& path, const std::string& what);
// The open of path refused by another run's lock file beside it (path followed by ".lock").
std::string LockHeldText(const std::string& path);
// Utils::FileHdd::Size32 cannot tell the file's size.
std::string SizeFailure(const std::string& path, unsigned code);

// The job refuses a symbols.sel at path that is a link to target, a file of another name.
std::string LinkRefusal(const std::string& path, const std::string& target);
// The job refuses a symbols.sel at path that has other names too (hard links), and one of 4 GiB
// or more.
std::string OtherNamesRefusal(const std::string& path);
std::string TooLargeRefusal(const std::string& path);
// The job refuses a symbols.sel at path that another program changed while it was being sorted.
std::string ChangeRefusal(const std::string& path);
// The run refuses the terminal of an installation folder while it runs.
std::string RunningTerminalRefusal(const std::string& installationFolder);

// The job finds a sorting backup beside the symbols.sel at path that it does not apply: unfinished,
// or outdated because another program changed the file since; it is kept under a name saying so.
std::string KeptBackup(bool incomplete, const std::string& path);
// The job refuses a symbols.sel whose sorting would write up to reached bytes, beyond the limit
// that the system puts on the size of the files the program writes.
std::string FileSizeLimitRefusal(const std::string& path, std::uint64_t limit, std::uint64_t reached);

// The trace output, piece by piece, as lines ending in LF.
namespace Trace {
std::string Start();
std::string Discovery(const std::string& startFolder);
std::string Reading();
std::string RunningTerminal(const std::string& installationFolder);
std::string FolderHeader(const std::string& serverFolder);
std::string NotFound(const std::string& serverFolder);
std::string NotReached(const std::string& serverFolder, const std::string& reason);
// A server folder's file holding GBPUSD, EURUSD and EURGBP in that order, after its header.
std::string ThreeRecordFile();
std::string End();
}  // namespace Trace

}  // namespace EndToEnd
