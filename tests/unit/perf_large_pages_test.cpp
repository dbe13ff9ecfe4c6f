#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/large_pages.h"

namespace vortel {
namespace {

// Sizes either side of the large page, where the rounding and the trimming of
// the mapping's ends could go wrong.
TEST(LargePages, EveryByteOfEachSizeIsUsableAndLargeOnesAreAligned) {
    for (const std::size_t bytes :
         {std::size_t{1}, LARGE_PAGE_BYTES - 1, LARGE_PAGE_BYTES, LARGE_PAGE_BYTES + 1,
          3 * LARGE_PAGE_BYTES + 5}) {
        SCOPED_TRACE(bytes);
        LargePageAllocator<std::uint8_t> allocator;
        std::uint8_t* memory = allocator.allocate(bytes);
        ASSERT_NE(memory, nullptr);
        if (bytes >= LARGE_PAGE_BYTES) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % LARGE_PAGE_BYTES, 0u);
        }
        for (std::size_t i = 0; i < bytes; ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            if (memory[i] != static_cast<std::uint8_t>(i * 7)) ++wrong;
        EXPECT_EQ(wrong, 0u);
        allocator.deallocate(memory, bytes);
    }
}

// A vector that grows from the heap into large pages and on keeps its contents.
TEST(LargePages, VectorKeepsItsContentsWhileGrowingIntoLargePages) {
    std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> values;
    const std::uint32_t count = 3 * LARGE_PAGE_BYTES / sizeof(std::uint32_t);
    for (std::uint32_t i = 0; i < count; ++i) values.push_back(i ^ 0x5A5A5A5Au);
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (values[i] != (i ^ 0x5A5A5A5Au)) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

TEST(LargePages, ImpossibleSizesThrowInsteadOfWrapping) {
    LargePageAllocator<std::uint64_t> allocator;
    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1) / 8 - 1), std::bad_alloc);
}

}  // namespace
}  // namespace vortel
