// The record lists of a large symbols.sel run to hundreds of megabytes, and the first touch of
// each 4 KiB page of them costs a fault. Such blocks are mapped on 2 MiB boundaries and offered
// to the kernel for huge pages (its transparent huge pages may be enabled only where asked for),
// so that a fault brings in 2 MiB at a time. Smaller blocks come from the C++ heap.
// A large block's pages are touched on several threads as soon as it is mapped.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "../native.h"
#include "../threads.h"

namespace Native {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallestMapped = 2 * kHugePage;

bool IsMapped(std::size_t bytes) { return bytes >= kSmallestMapped; }

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// The system unmaps whole pages only, from a page boundary.
std::size_t WholePages(std::size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }

void UnmapIfAny(unsigned char* start, std::size_t length) {
    if (length > 0) ::munmap(start, length);
}

// Maps one huge page more than needed and gives back the parts before the first boundary and
// after the block. A tail shorter than a huge page stays in small pages, so the block costs no
// more memory than it holds.
void* MapOnHugePages(std::size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    const std::size_t length = WholePages(bytes);
    void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t lead = ((address + kHugePage - 1) & ~(kHugePage - 1)) - address;
    UnmapIfAny(start, lead);
    UnmapIfAny(start + lead + length, kHugePage - lead);
    ::madvise(start + lead, length, MADV_HUGEPAGE);
    Threads::TouchEveryPage(start + lead, length, PageSize());
    return start + lead;
}

}  // namespace

void* Allocate(std::size_t bytes) noexcept {
    if (!IsMapped(bytes)) return ::operator new(bytes, std::nothrow);
    return MapOnHugePages(bytes);
}

void Deallocate(void* memory, std::size_t bytes) noexcept {
    if (!IsMapped(bytes)) {
        ::operator delete(memory);
        return;
    }
    ::munmap(memory, bytes);
}

}  // namespace Native
