// <termios.h> is left out on purpose: its struct termios clashes with the
// kernel's termios2, the only form that reports rates without a B-constant
// such as 1,000,000 baud.
#include "camsim_port.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int camsim_port_baud(int masterFd)
{
    struct termios2 tio;
    if (ioctl(masterFd, TCGETS2, &tio) != 0)
        return 0;
    return int(tio.c_ospeed);
}
