// Win32 backend of the serial module: overlapped-free COM port with a 1 ms
// total read time-out, QueryPerformanceCounter for the counter.
#include "bus_hal.h"
#include "bus_hal_exit.h"
#include "bus_hal_platform.h"
#include "port_refusal.h"

#include <windows.h>

#include <cstdio>

static HANDLE ghBusHandle = INVALID_HANDLE_VALUE;
static bool gbLost = false;  // a read or write found the device gone
static int gRefusal = PORT_NOT_REFUSED;  // why the last open failed

BusCounter bus_hal_platform_counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

BusCounter bus_hal_platform_frequency()
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return freq.QuadPart;
}

char* bus_hal_port_name(int devIndex, char* buf, int size)
{
    snprintf(buf, size_t(size), "\\\\.\\COM%d", devIndex);
    return buf;
}

static bool configurePort(HANDLE h, float baudrate)
{
    DCB Dcb;
    Dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(h, &Dcb))
        return false;
    Dcb.BaudRate = DWORD(baudrate);
    Dcb.ByteSize = 8;
    Dcb.Parity = NOPARITY;
    Dcb.StopBits = ONESTOPBIT;
    Dcb.fBinary = 1;
    Dcb.fParity = 0;
    Dcb.fOutxCtsFlow = 0;
    Dcb.fOutxDsrFlow = 0;
    Dcb.fDtrControl = DTR_CONTROL_DISABLE;
    Dcb.fDsrSensitivity = 0;
    Dcb.fOutX = 0;
    Dcb.fInX = 0;
    Dcb.fErrorChar = 0;
    Dcb.fNull = 0;
    Dcb.fRtsControl = RTS_CONTROL_DISABLE;
    Dcb.fAbortOnError = 1;
    bus_hal_set_ms_per_byte(baudrate);

    if (!SetCommState(h, &Dcb))
        return false;
    if (!SetCommMask(h, 0))
        return false;
    if (!SetupComm(h, 4096, 4096))
        return false;
    if (!PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return false;
    DWORD dwError;
    if (!ClearCommError(h, &dwError, NULL))
        return false;
    COMMTIMEOUTS Timeouts;
    if (!GetCommTimeouts(h, &Timeouts))
        return false;
    Timeouts.ReadIntervalTimeout = 0;
    Timeouts.ReadTotalTimeoutMultiplier = 0;
    Timeouts.ReadTotalTimeoutConstant = 1;
    Timeouts.WriteTotalTimeoutMultiplier = 0;
    Timeouts.WriteTotalTimeoutConstant = 0;
    return SetCommTimeouts(h, &Timeouts) != 0;
}

int bus_hal_lost() { return gbLost ? 1 : 0; }

// A failed read or write on an open port: the driver's error tells a
// vanished device (USB adapter unplugged) from a line error, which with
// abort-on-error also fails the calls but leaves the device there.
static int failed()
{
    if (ghBusHandle == INVALID_HANDLE_VALUE)
        return -1;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        gbLost = true;
        break;
    default:
        break;
    }
    return -1;
}

int bus_hal_open(int devIndex, float baudrate)
{
    bus_hal_close();
    gRefusal = PORT_NOT_REFUSED;
    char PortName[32];
    bus_hal_port_name(devIndex, PortName, sizeof PortName);
    ghBusHandle = CreateFileA(PortName, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (ghBusHandle == INVALID_HANDLE_VALUE) {
        // A COM port opened by another program (no sharing) is refused
        // with "access denied".
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            gRefusal = PORT_IN_USE;
        return 0;
    }
    if (!configurePort(ghBusHandle, baudrate)) {
        bus_hal_close();
        return 0;
    }
    return 1;
}

int bus_hal_refusal() { return gRefusal; }

void bus_hal_close()
{
    if (ghBusHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(ghBusHandle);
        ghBusHandle = INVALID_HANDLE_VALUE;
    }
    gbLost = false;
}

void bus_hal_clear()
{
    if (ghBusHandle != INVALID_HANDLE_VALUE)
        PurgeComm(ghBusHandle, PURGE_RXABORT | PURGE_RXCLEAR);
}

int bus_hal_tx(const unsigned char* pPacket, int numPacket)
{
    DWORD dwWritten = 0;
    if (!WriteFile(ghBusHandle, pPacket, DWORD(numPacket), &dwWritten, NULL))
        return failed();
    return int(dwWritten);
}

int bus_hal_rx(unsigned char* pPacket, int numPacket)
{
    DWORD dwRead = 0;
    if (!ReadFile(ghBusHandle, pPacket, DWORD(numPacket), &dwRead, NULL))
        return failed();
    return int(dwRead);
}

// The driver of a vanished device (USB adapter unplugged) fails the status
// query, which neither reads nor discards received bytes.
int bus_hal_check_lost()
{
    if (ghBusHandle == INVALID_HANDLE_VALUE)
        return 0;
    DWORD errors = 0;
    if (!ClearCommError(ghBusHandle, &errors, NULL))
        failed();
    return gbLost ? 1 : 0;
}

// The read time-outs are switched to "return at once with what is there"
// for this one read.
int bus_hal_rx_now(unsigned char* pPacket, int numPacket)
{
    COMMTIMEOUTS usual, now;
    if (!GetCommTimeouts(ghBusHandle, &usual))
        return failed();
    now = usual;
    now.ReadIntervalTimeout = MAXDWORD;
    now.ReadTotalTimeoutMultiplier = 0;
    now.ReadTotalTimeoutConstant = 0;
    if (!SetCommTimeouts(ghBusHandle, &now))
        return failed();
    DWORD dwRead = 0;
    BOOL read = ReadFile(ghBusHandle, pPacket, DWORD(numPacket), &dwRead, NULL);
    DWORD error = GetLastError();
    SetCommTimeouts(ghBusHandle, &usual);
    if (!read) {
        SetLastError(error);
        return failed();
    }
    return int(dwRead);
}

void bus_hal_sleep(int ms) { Sleep(DWORD(ms)); }

// Like bus_hal_close, for a crash handler.
void bus_hal_release()
{
    HANDLE h = ghBusHandle;
    if (h != INVALID_HANDLE_VALUE) {
        ghBusHandle = INVALID_HANDLE_VALUE;
        CloseHandle(h);
    }
}
