// The record lists of a large symbols.sel run to hundreds of megabytes. Blocks of 4 MiB and more
// come straight from the system's virtual memory, which hands out pages it clears at their first
// touch, in the thread that touches them; they are touched on several threads as soon as they are
// had, so that the single read of the file copies into pages that are already there (Wine 8.0: a
// run on a million records took 276 ms instead of 353 ms). Smaller blocks come from the C++ heap.
#include <new>

#include "../native.h"
#include "../threads.h"

namespace Native {
namespace {

constexpr std::size_t kSmallestLarge = std::size_t{4} << 20;

bool IsLarge(std::size_t bytes) { return bytes >= kSmallestLarge; }

std::size_t PageSize() {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    return system.dwPageSize;
}

}  // namespace

void* Allocate(std::size_t bytes) noexcept {
    if (!IsLarge(bytes)) return ::operator new(bytes, std::nothrow);
    void* const block = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (block) Threads::TouchEveryPage(static_cast<unsigned char*>(block), bytes, PageSize());
    return block;
}

void Deallocate(void* memory, std::size_t bytes) noexcept {
    if (!IsLarge(bytes)) {
        ::operator delete(memory);
        return;
    }
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace Native
