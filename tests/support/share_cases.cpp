/*
 * Keeps a table of paired opens with the outcome expected for the second, and carries out a single
 * open with the access and sharing of one half of a pair.
 */
#include "share_cases.h"

namespace Testing {
namespace {

constexpr DWORD kRead = GENERIC_READ;
constexpr DWORD kWrite = GENERIC_WRITE;
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kNone = 0;
constexpr DWORD kReads = FILE_SHARE_READ;
constexpr DWORD kWrites = FILE_SHARE_WRITE;
constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

// Both directions decide each row. A second run beside a run fails because each wants to write and
// shares only reads. A reader sharing writes beside a run gets in: the first shares the reading it
// wants, and it shares the reading and writing the first holds. The same reader sharing only reads
// is refused, as it leaves out the first one's writing.
const std::vector<ShareCase>& ShareCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ShareCase> cases = {
        {"two openers sharing everything", {kReadWrite, kAll}, {kReadWrite, kAll}, true},
        {"a second run beside a run", {kReadWrite, kReads}, {kReadWrite, kReads}, false},
        {"a writer sharing everything beside a run", {kReadWrite, kReads}, {kWrite, kAll}, false},
        {"a reader sharing writes beside a run", {kReadWrite, kReads}, {kRead, kAll}, true},
        {"a reader that shares only reads beside a run", {kReadWrite, kReads}, {kRead, kReads}, false},
        {"two readers sharing only reads", {kRead, kReads}, {kRead, kReads}, true},
        {"a reader sharing only reads beside a reader sharing everything", {kRead, kAll}, {kRead, kReads}, true},
        {"a reader sharing only reads beside a writer sharing everything", {kReadWrite, kAll}, {kRead, kReads}, false},
        {"two writers sharing only writes", {kWrite, kWrites}, {kWrite, kWrites}, true},
        {"a reader beside a writer sharing only writes", {kWrite, kWrites}, {kRead, kAll}, false},
        {"a writer sharing only writes beside a reader", {kRead, kAll}, {kWrite, kWrites}, false},
        {"a reader beside a writer sharing only reads", {kWrite, kReads}, {kRead, kAll}, true},
        {"a writer beside a writer sharing only reads", {kWrite, kReads}, {kWrite, kAll}, false},
        {"a reader beside share mode 0", {kReadWrite, kNone}, {kRead, kAll}, false},
        {"share mode 0 beside a reader", {kRead, kAll}, {kRead, kNone}, false},
    };
    return cases;
}

HANDLE OpenShared(const std::string& path, const ShareOpen& open) {
    Sys::SetLastError(0);
    // With OPEN_EXISTING a missing file fails with an error of its own instead of being created
    // and opened.
    return Sys::CreateFileA(path.c_str(), open.access, open.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
}

}  // namespace Testing
