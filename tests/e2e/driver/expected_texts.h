// What the user must see, written out here independently of the program's sources: the
// program's own texts byte for byte (code page 1251), the system's texts as the system under
// test gives them.
#pragma once

#include <string>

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

// Another program has the file open in a way that the opener's access or sharing conflicts with.
constexpr unsigned kSharingViolation = 32;

extern const char kNotInTerminal[];
extern const char kNoServerFolders[];
// Utils::MainFiles::GetList cannot start its search.
std::string ListingFailure(unsigned code);
// Utils::FileHdd::PrimeCreate cannot open the file at path.
std::string OpenFailure(const std::string& path, unsigned code);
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

// The trace output, piece by piece, as lines ending in LF.
namespace Trace {
std::string Start();
std::string Discovery(const std::string& startFolder);
std::string Reading();
std::string FolderHeader(const std::string& serverFolder);
std::string NotFound(const std::string& serverFolder);
// A server folder's file holding GBPUSD, EURUSD and EURGBP in that order, after its header.
std::string ThreeRecordFile();
std::string End();
}  // namespace Trace

}  // namespace EndToEnd
