#include "buffermemory.h"

// The Windows back buffer is a DIB section that Qt's platform plugin asks
// the system for directly, outside the C library's heap: there is nothing
// to set here.
void reuseFreedWindowBuffers()
{
}
