// A window-sized block the program frees is kept by the heap and handed
// out again, rather than returned to the system and faulted in anew at the
// next resize step.
#include "buffermemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitizer brings a heap of its own, which these settings do not reach.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_IS_THE_C_LIBRARYS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_IS_THE_C_LIBRARYS 0
#endif
#endif
#if !defined(HEAP_IS_THE_C_LIBRARYS)
#define HEAP_IS_THE_C_LIBRARYS 1
#endif

namespace {

#if defined(__GLIBC__) && HEAP_IS_THE_C_LIBRARYS
TEST(BufferMemory, AWindowSizedBlockComesFromTheHeapAndStaysThereWhenFreed)
{
    reuseFreedWindowBuffers();
    const size_t windowBytes = 1600 * 1000 * 4;
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(windowBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, windowBytes);
    const struct mallinfo2 held = mallinfo2();
    // Not a mapping of its own ...
    EXPECT_LT(held.hblkhd, before.hblkhd + windowBytes);
    EXPECT_GE(held.uordblks, before.uordblks + windowBytes);
    std::free(block);
    // ... and still the program's once freed, ready for the next one.
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_EQ(freed.arena, held.arena);
    EXPECT_GE(freed.fordblks, windowBytes);
}
#else
TEST(BufferMemory, AWindowSizedBlockComesFromTheHeapAndStaysThereWhenFreed)
{
    GTEST_SKIP() << "the GNU C library's own heap only (not a sanitizer's)";
}
#endif

}  // namespace
