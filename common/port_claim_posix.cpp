/*
 * Stops at the first failing step and leaves fd open, so a lock already taken stays with it.
 */
#include "port_claim.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool port_claim(int fd, bool* inUse)
{
    *inUse = false;
    if (!isatty(fd))
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *inUse = errno == EWOULDBLOCK;
        return false;
    }
    return ioctl(fd, TIOCEXCL) == 0;
}
