// Serial port access: the one port of the process, raw byte moves with a
// read that waits at most about 1 ms, and the stopwatch helpers every link
// uses for its time-outs.  Opening a port always closes the previous one.
//
// Port n is "\\.\COMn" on Windows.  Elsewhere it is $COM_PORT_DIR/COM<n> when
// COM_PORT_DIR is set, else /dev/ttyUSB<n>.
#pragma once

// A stopwatch start value: a reading of the high-resolution counter.
typedef long long BusCounter;

// On Linux the port is held in exclusive mode and under an advisory lock
// (flock) that every program of this project takes, root or not.
int bus_hal_open(int devIndex, float baudrate);
// Why the last bus_hal_open failed, as a PortRefusal (port_refusal.h):
// another program holds the port, or on Linux it was left in exclusive
// mode; PORT_NOT_REFUSED for any other outcome.
int bus_hal_refusal();
void bus_hal_close();
void bus_hal_clear();
int bus_hal_tx(const unsigned char* pPacket, int numPacket);
int bus_hal_rx(unsigned char* pPacket, int numPacket);
// Like bus_hal_rx, but takes only bytes that have already arrived, without
// waiting for any.
int bus_hal_rx_now(unsigned char* pPacket, int numPacket);
// 1 once a read or write on the open port found the device gone (cable
// pulled, adapter or emulator vanished), as opposed to a line that is merely
// silent; 0 otherwise.  Cleared by the next open or close.
int bus_hal_lost();
// Looks whether the device behind the open port is still there, without
// reading or discarding any byte it sent: for a connection that has nothing
// to do, so that a vanished camera is noticed without an operation.  1 (and
// bus_hal_lost from then on) when it has gone, 0 when it is there or no port
// is open.
int bus_hal_check_lost();
void bus_hal_set_timeout(int numRcvByte);
int bus_hal_timeout();

// Starts a stopwatch: stores the current counter into *start.
void bus_hal_start(BusCounter* start);
// Milliseconds elapsed since *start.
double elapsedMs(const BusCounter* start);
// True when strictly more than limitMs have elapsed since *start.
bool elapsedExceeds(const BusCounter* start, int limitMs);

// Milliseconds one byte takes on the line at the baud rate of the last open.
float bus_hal_ms_per_byte();
// Length in ms of the running reply time-out.
float bus_hal_reply_timeout_ms();

// Sleeps the calling thread (the pauses of the link protocols).
void bus_hal_sleep(int ms);

// The device path of port n, as bus_hal_open uses it; writes at most size
// bytes including the terminator and returns buf.
char* bus_hal_port_name(int devIndex, char* buf, int size);
