// A critical section is a recursive mutex: Windows lets the thread that holds one enter again.
#include <pthread.h>

#include <new>

#include "errors.h"
#include "win32_api.h"

// The mutex lives inside the caller's own structure, so a section must stay at one address, never
// copied, from initialization until deletion.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::storage), "the mutex fits the storage");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "the storage is aligned for the mutex");

namespace {

pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) {
    // Storage is declared as something other than a mutex; launder yields a valid pointer to the
    // mutex built there, so initialization must have succeeded first.
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->storage));
}

}  // namespace

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    auto* mutex = new (section->storage) pthread_mutex_t;
    const int failed = ::pthread_mutex_init(mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    // The pthread calls return their error number and leave errno alone, so the result itself is
    // translated.
    if (failed) ::SetLastError(Linux::ErrorFromErrno(failed));
    return failed ? FALSE : TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { ::pthread_mutex_lock(MutexOf(section)); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { ::pthread_mutex_unlock(MutexOf(section)); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { ::pthread_mutex_destroy(MutexOf(section)); }
