// Windows backend of the ZigBee serial unit: a synchronous COM port whose
// reads return after at most 1 ms with whatever has arrived.
#include "zgb_hal.h"

#include "port_refusal.h"

#include <windows.h>

#include <cstdio>

// "\\.\COM" is 7 characters; the longest int ("-2147483648") is 11 more;
// plus the terminator.
static const int PORT_NAME_SIZE = 7 + 11 + 1;

static HANDLE ghSerial_Handle = INVALID_HANDLE_VALUE;
static int gRefusal = PORT_NOT_REFUSED;  // why the last open failed
static char PortName[PORT_NAME_SIZE];
static DCB Dcb;
static COMMTIMEOUTS Timeouts;

static bool validRate(float baudrate)
{
    // The rate is truncated to a DWORD; anything outside that range (or NaN)
    // cannot be a line speed.
    return baudrate >= 1.0f && baudrate < 4294967296.0f;
}

static void applyLineSettings(float baudrate)
{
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
}

static bool configurePort(float baudrate)
{
    Dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(ghSerial_Handle, &Dcb))
        return false;
    applyLineSettings(baudrate);
    if (!SetCommState(ghSerial_Handle, &Dcb))
        return false;
    if (!SetCommMask(ghSerial_Handle, 0))
        return false;
    if (!SetupComm(ghSerial_Handle, 128, 128))
        return false;
    if (!PurgeComm(ghSerial_Handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return false;
    DWORD dwError;  // pending line errors; clearing them is all that matters
    if (!ClearCommError(ghSerial_Handle, &dwError, NULL))
        return false;
    if (!GetCommTimeouts(ghSerial_Handle, &Timeouts))
        return false;
    Timeouts.ReadIntervalTimeout = 0;
    Timeouts.ReadTotalTimeoutMultiplier = 0;
    Timeouts.ReadTotalTimeoutConstant = 1;
    Timeouts.WriteTotalTimeoutMultiplier = 0;
    Timeouts.WriteTotalTimeoutConstant = 0;
    return SetCommTimeouts(ghSerial_Handle, &Timeouts) != 0;
}

int zgb_hal_open(int devIndex, float baudrate)
{
    zgb_hal_close();
    gRefusal = PORT_NOT_REFUSED;
    if (!validRate(baudrate))
        return 0;
    snprintf(PortName, sizeof PortName, "\\\\.\\COM%d", devIndex);
    ghSerial_Handle = CreateFileA(PortName, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
    if (ghSerial_Handle == INVALID_HANDLE_VALUE) {
        // A COM port opened by another program (no sharing) is refused
        // with "access denied".
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            gRefusal = PORT_IN_USE;
        return 0;
    }
    if (!configurePort(baudrate)) {
        zgb_hal_close();
        return 0;
    }
    return 1;
}

int zgb_hal_refusal() { return gRefusal; }

void zgb_hal_close()
{
    if (ghSerial_Handle != INVALID_HANDLE_VALUE) {
        CloseHandle(ghSerial_Handle);
        ghSerial_Handle = INVALID_HANDLE_VALUE;
    }
}

int zgb_hal_tx(const unsigned char* pPacket, int numPacket)
{
    if (numPacket < 0)
        return -1;
    DWORD dwWritten = 0;
    if (!WriteFile(ghSerial_Handle, pPacket, DWORD(numPacket), &dwWritten, NULL))
        return -1;
    return int(dwWritten);
}

int zgb_hal_rx(unsigned char* pPacket, int numPacket)
{
    if (numPacket < 0)
        return -1;
    DWORD dwRead = 0;
    if (!ReadFile(ghSerial_Handle, pPacket, DWORD(numPacket), &dwRead, NULL))
        return -1;
    return int(dwRead);
}
