#include "sync.h"

#include <string>

#include "error_text.h"
#include "platform/sys.h"

namespace Utils::Sync {

CriticalSection::CriticalSection() { Init(); }

CriticalSection::~CriticalSection() { Sys::DeleteCriticalSection(&section_); }

void CriticalSection::Enter() { Sys::EnterCriticalSection(&section_); }

void CriticalSection::Leave() { Sys::LeaveCriticalSection(&section_); }

void CriticalSection::Init() {
    Sys::SetLastError(0);  // the program's contract: cleared right before the call
    if (!Sys::InitializeCriticalSectionAndSpinCount(&section_, 1))
        throw "Ошибка в методе \"Utils::Sync::CriticalSection::Init()\"." + LastErrorText();
}

CriticalSection& CreateOnce(CriticalSection*& slot) {
    // A constructor that throws frees the new allocation itself, so slot is only ever set to a
    // section that is ready.
    if (!slot) slot = new CriticalSection();
    return *slot;
}

}  // namespace Utils::Sync
