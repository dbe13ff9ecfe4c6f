#include "platform/large_pages.h"

#include <sys/mman.h>

#include <climits>
#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vortel {

namespace {

std::size_t roundUp(std::size_t bytes) {
    return (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
}

}  // namespace

void* allocateLargePages(std::size_t bytes) {
    const std::size_t size = roundUp(bytes);
    if (size < bytes || size + LARGE_PAGE_BYTES < size) return nullptr;
    // Mapped one large page longer, so that an aligned start lies inside;
    // the unaligned ends go back at once.
    const std::size_t mapped = size + LARGE_PAGE_BYTES;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = roundUp(address);
    const std::size_t head = aligned - address;
    if (head > 0) munmap(start, head);
    const std::size_t tail = mapped - head - size;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only a hint: where the kernel has no large pages, small ones serve.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void freeLargePages(void* memory, std::size_t bytes) {
    if (memory != nullptr) munmap(memory, roundUp(bytes));
}

void reuseFreedBlocksUpTo(std::size_t bytes) {
#ifdef __GLIBC__
    const int limit = static_cast<int>(bytes < INT_MAX / 2 ? bytes : INT_MAX / 2);
    mallopt(M_MMAP_THRESHOLD, limit);
    mallopt(M_TRIM_THRESHOLD, 2 * limit);
#else
    (void)bytes;
#endif
}

}  // namespace vortel
