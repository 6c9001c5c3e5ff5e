// The process-wide lock that guards every reference count and every smart pointer's held object.
#pragma once

#include "sync.h"

namespace Utils {

// Created on the first call, which the library's first static smart pointer makes before main,
// and never destroyed, so that the statics destroyed after main can still enter it. Defined
// beside those statics in statics.cpp: whatever takes the lock links them into the program.
Sync::CriticalSection& GetGlobalLock();

}  // namespace Utils
