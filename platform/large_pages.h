#pragma once
// Arrays of many megabytes that a run fills once, such as the records the later
// passes reuse. Every first touch of a 4 KB page costs the kernel a fault, and
// tens of megabytes of them cost more than filling the array; such arrays are
// asked for in 2 MB pages instead. Small arrays come from the usual heap.

#include <cstddef>
#include <new>

namespace vortel {

// Below this an array gains nothing from large pages.
constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

// Memory for `bytes` bytes aligned to a large page, or nullptr; freed with
// freeLargePages and the same size.
void* allocateLargePages(std::size_t bytes);
void freeLargePages(void* memory, std::size_t bytes);

// For a process that builds and drops blocks of megabytes again and again (a
// server's answers): blocks up to `bytes` come from the heap, and the heap
// keeps up to twice that when freed, so the next block touches pages that are
// already there. Where the C library has no such setting, nothing changes.
void reuseFreedBlocksUpTo(std::size_t bytes);

template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < LARGE_PAGE_BYTES) return static_cast<T*>(::operator new(bytes));
        void* memory = allocateLargePages(bytes);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < LARGE_PAGE_BYTES)
            ::operator delete(memory);
        else
            freeLargePages(memory, bytes);
    }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }
};

}  // namespace vortel
