#include "buffermemory.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void reuseFreedWindowBuffers()
{
#if defined(__GLIBC__)
    // Blocks up to 64 MiB (a 4K screen's back buffer is 33 MB) come from
    // the heap, not from a mapping of their own, and up to 64 MiB freed at
    // the heap's end stay with the program.
    const int LARGEST_HEAP_BLOCK = 64 << 20;
    const int FREE_MEMORY_KEPT = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    mallopt(M_TRIM_THRESHOLD, FREE_MEMORY_KEPT);
#endif
}
