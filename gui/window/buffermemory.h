#ifndef BUFFERMEMORY_H
#define BUFFERMEMORY_H

// While a window is resized, the platform allocates a new back buffer of
// the window's size at every step and frees the old one (megabytes each).
// Fresh memory from the system costs a page fault per 4 KiB the first time
// it is painted, which is most of what a resize step costs; memory the
// program has freed and gets again costs none.  Called once at start, this
// has the C library keep large freed blocks for reuse instead of handing
// each back to the system.  Where the library offers no such setting it
// does nothing.
void reuseFreedWindowBuffers();

#endif
