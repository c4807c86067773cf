#include "port_claim.h"
#include "port_refusal.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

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

// Whether /proc/locks lists a lock on the file (device, inode).  Its lines
// read "1: FLOCK  ADVISORY  WRITE 4711 00:19:5 0 EOF", the file as
// major:minor (hex) of its file system and the inode; waiting requests
// ("1: -> FLOCK ...") are not locks held.
static bool lockHeld(dev_t device, ino_t inode)
{
    FILE* locks = fopen("/proc/locks", "re");
    if (!locks)
        return false;
    char line[256];
    bool held = false;
    while (!held && fgets(line, sizeof line, locks)) {
        char kind[16];
        unsigned major = 0, minor = 0;
        unsigned long long number = 0;
        if (sscanf(line, "%*d: %15s %*s %*s %*d %x:%x:%llu", kind, &major, &minor, &number) == 4)
            held = makedev(major, minor) == device && number == inode;
    }
    fclose(locks);
    return held;
}

// Unix 98 pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143.
static bool isPseudoTerminal(dev_t device)
{
    return major(device) >= 136 && major(device) <= 143;
}

int port_busy_refusal(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return PORT_LEFT_EXCLUSIVE;
    if (lockHeld(info.st_dev, info.st_ino))
        return PORT_IN_USE;
    return isPseudoTerminal(info.st_rdev) ? PORT_LEFT_EXCLUSIVE_PTY : PORT_LEFT_EXCLUSIVE;
}
