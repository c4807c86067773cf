// POSIX backend of the serial module: termios2 raw 8N1 at any baud rate,
// poll-then-read with a 1 ms wait, steady_clock for the counter.
//
// <termios.h> is deliberately not included: its struct termios clashes with
// the kernel's termios2, which is what allows rates such as 1,000,000 and
// 2,000,000 / (n + 1) that have no B-constant.
#include "bus_hal.h"
#include "bus_hal_exit.h"
#include "bus_hal_platform.h"
#include "port_claim.h"
#include "port_refusal.h"

#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// The open port; -1 whenever no port is open.  Also read by the signal
// handlers that give the port back (bus_hal_release).
static volatile sig_atomic_t gBusFd = -1;
static bool gbLost = false;  // a read or write found the device gone
static int gRefusal = PORT_NOT_REFUSED;  // why the last open failed

BusCounter bus_hal_platform_counter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

BusCounter bus_hal_platform_frequency() { return 1000000000LL; }

char* bus_hal_port_name(int devIndex, char* buf, int size)
{
    const char* dir = getenv("COM_PORT_DIR");
    if (dir && *dir)
        snprintf(buf, size_t(size), "%s/COM%d", dir, devIndex);
    else
        snprintf(buf, size_t(size), "/dev/ttyUSB%d", devIndex);
    return buf;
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

    // DTR and RTS stay low, as with flow control disabled on Windows.  A
    // pseudo-terminal has no modem lines; failure is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);

    // USB adapters otherwise hold each short answer for their latency
    // timer (16 ms), which would make a one-byte handshake crawl.
    struct serial_struct serial;
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
    return true;
}

int bus_hal_lost() { return gbLost ? 1 : 0; }

// Failures that mean the device itself is gone rather than a passing hitch.
static bool deviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

// Records a failed read or write and reports it as -1.
static int failed(bool gone)
{
    if (gone)
        gbLost = true;
    return -1;
}

// With a standard descriptor closed, open() would hand its number to the
// port, and text meant for standard output would go to the device: the
// port always gets a number above them.
static int aboveStandardDescriptors(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

int bus_hal_open(int devIndex, float baudrate)
{
    bus_hal_close();
    gRefusal = PORT_NOT_REFUSED;
    char path[4096];
    bus_hal_port_name(devIndex, path, sizeof path);
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)  // in exclusive mode: held, or left so
            gRefusal = port_busy_refusal(path);
        return 0;
    }
    fd = aboveStandardDescriptors(fd);
    if (fd < 0)
        return 0;
    bool inUse = false;
    if (!port_claim(fd, &inUse)) {
        if (inUse)
            gRefusal = PORT_IN_USE;
        // Refused: the exclusive mode, a flag of the terminal, may be the
        // other program's, so it is left alone.
        close(fd);
        return 0;
    }
    gBusFd = fd;
    bus_hal_set_ms_per_byte(baudrate);
    if (configureLine(fd, baudrate) && ioctl(fd, TCFLSH, TCIOFLUSH) == 0)
        return 1;
    bus_hal_close();
    return 0;
}

int bus_hal_refusal() { return gRefusal; }

void bus_hal_close()
{
    bus_hal_release();
    gbLost = false;
}

void bus_hal_clear()
{
    if (gBusFd >= 0)
        ioctl(gBusFd, TCFLSH, TCIFLUSH);
}

int bus_hal_tx(const unsigned char* pPacket, int numPacket)
{
    if (gBusFd < 0)
        return -1;
    int done = 0;
    while (done < numPacket) {
        ssize_t n = write(gBusFd, pPacket + done, size_t(numPacket - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return failed(deviceGone(errno));
        // Output queue full: wait until the line takes more.
        pollfd p{gBusFd, POLLOUT, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR)
            return -1;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return failed(true);
    }
    return done;
}

// One read after waiting at most waitMs for bytes.  (With VMIN and VTIME 0
// a read finds nothing by returning 0, so it runs only once poll has seen
// bytes or a hang-up: then 0 means the device has gone.)
static int readWithin(unsigned char* pPacket, int numPacket, int waitMs)
{
    if (gBusFd < 0)
        return -1;
    if (numPacket <= 0)
        return 0;
    pollfd p{gBusFd, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return failed(true);
    ssize_t n = read(gBusFd, pPacket, size_t(numPacket));
    if (n > 0)
        return int(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // End of file or EIO: the device has gone (pty closed, adapter unplugged).
    return failed(n == 0 || deviceGone(errno));
}

int bus_hal_rx(unsigned char* pPacket, int numPacket) { return readWithin(pPacket, numPacket, 1); }

int bus_hal_rx_now(unsigned char* pPacket, int numPacket) { return readWithin(pPacket, numPacket, 0); }

// A hang-up (pty closed, adapter unplugged) is reported by poll whatever
// events are asked for; asking for none leaves received bytes where they are.
int bus_hal_check_lost()
{
    if (gBusFd < 0)
        return 0;
    if (gbLost)
        return 1;
    pollfd p{gBusFd, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        gbLost = true;
    return gbLost ? 1 : 0;
}

void bus_hal_sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Like bus_hal_close, with async-signal-safe calls only, for the handlers
// of signals that end the program.  Exclusive mode is a flag of the
// terminal that would outlive our close while anyone else holds the device
// open, so it is ended first.
void bus_hal_release()
{
    int fd = gBusFd;
    if (fd >= 0) {
        gBusFd = -1;
        ioctl(fd, TIOCNXCL);
        close(fd);
    }
}
