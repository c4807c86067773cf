// Linux backend of the ZigBee serial unit: a raw termios2 line (any rate),
// reads that wait at most 1 ms with poll, and an exclusive open.
//
// <termios.h> is not included: its struct termios clashes with the kernel's
// termios2, which takes the rate as a plain number.
#include "zgb_hal.h"

#include "port_claim.h"
#include "port_refusal.h"

#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// The open port; -1 whenever no port is open.  Read by signal handlers
// through zgb_hal_close.
static volatile sig_atomic_t gnSerial_Fd = -1;
static int gRefusal = PORT_NOT_REFUSED;  // why the last open failed

// Room for any folder name plus "/COM" and the longest int.
static char PortName[PATH_MAX + 16];

static bool validRate(float baudrate)
{
    // The rate is truncated to an unsigned int; anything outside that range
    // (or NaN) cannot be a line speed.
    return baudrate >= 1.0f && baudrate < 4294967296.0f;
}

// Port n is $COM_PORT_DIR/COM<n>, or /dev/ttyUSB<n> without that variable.
// False when the name does not fit.
static bool formatPortName(int devIndex)
{
    const char* dir = getenv("COM_PORT_DIR");
    int n;
    if (dir && *dir)
        n = snprintf(PortName, sizeof PortName, "%s/COM%d", dir, devIndex);
    else
        n = snprintf(PortName, sizeof PortName, "/dev/ttyUSB%d", devIndex);
    return n > 0 && size_t(n) < sizeof PortName;
}

static bool configureLine(int fd, float baudrate)
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = tio.c_ospeed = static_cast<speed_t>(baudrate);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return false;
    // DTR and RTS stay low, as with both disabled on Windows.  A
    // pseudo-terminal has no modem lines, so failure here is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    return true;
}

int zgb_hal_open(int devIndex, float baudrate)
{
    zgb_hal_close();
    gRefusal = PORT_NOT_REFUSED;
    if (!validRate(baudrate) || !formatPortName(devIndex))
        return 0;
    int fd = open(PortName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)  // in exclusive mode: held, or left so
            gRefusal = port_busy_refusal(PortName);
        return 0;
    }
    // Nobody else may use the port while we hold it.  When another program
    // holds it, the exclusive mode (a flag of the terminal) may be that
    // program's, so it is left alone.
    bool inUse = false;
    if (!port_claim(fd, &inUse)) {
        if (inUse)
            gRefusal = PORT_IN_USE;
        close(fd);
        return 0;
    }
    gnSerial_Fd = fd;
    // Stale bytes from before the open are dropped, as a purge does on Windows.
    if (configureLine(fd, baudrate) && ioctl(fd, TCFLSH, TCIOFLUSH) == 0)
        return 1;
    zgb_hal_close();
    return 0;
}

int zgb_hal_refusal() { return gRefusal; }

// Exclusive mode is a flag of the terminal, not of our descriptor: it
// outlives the close whenever someone else still holds the device open (an
// emulator's pseudo-terminal), so it is ended explicitly.  Async-signal-safe.
void zgb_hal_close()
{
    int fd = gnSerial_Fd;
    if (fd >= 0) {
        gnSerial_Fd = -1;
        ioctl(fd, TIOCNXCL);
        close(fd);  // also drops the lock
    }
}

// The write has no time-out: it waits until the line has taken every byte,
// or fails.
int zgb_hal_tx(const unsigned char* pPacket, int numPacket)
{
    if (gnSerial_Fd < 0 || numPacket < 0)
        return -1;
    int done = 0;
    while (done < numPacket) {
        ssize_t n = write(gnSerial_Fd, pPacket + done, size_t(numPacket - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        pollfd p{gnSerial_Fd, POLLOUT, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR)
            return -1;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
    }
    return done;
}

int zgb_hal_rx(unsigned char* pPacket, int numPacket)
{
    if (gnSerial_Fd < 0 || numPacket < 0)
        return -1;
    if (numPacket == 0)
        return 0;
    pollfd p{gnSerial_Fd, POLLIN, 0};
    int ready = poll(&p, 1, 1);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    ssize_t n = read(gnSerial_Fd, pPacket, size_t(numPacket));
    if (n > 0)
        return int(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // End of file or EIO: the device has gone (adapter unplugged).
    return -1;
}
