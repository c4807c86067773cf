// Serial port of the ZigBee adapter.
//
// The unit owns the one port of the program.  It opens the port with fixed
// line settings (8 data bits, no parity, one stop bit, no flow control) and
// moves raw bytes; it knows nothing of packets and prints nothing.
//
// Port n is COM<n> on Windows; on Linux it is $COM_PORT_DIR/COM<n> when
// COM_PORT_DIR is set, else /dev/ttyUSB<n>.
#pragma once

// Opens port devIndex at baudrate bits per second, closing any port opened
// before.  1 when the port is open and set up, 0 otherwise (then no port is
// open).  On Linux the port is held in exclusive mode and under an advisory
// lock (flock) that every program of this project takes, root or not.
int zgb_hal_open(int devIndex, float baudrate);

// Why the last zgb_hal_open failed, as a PortRefusal (port_refusal.h):
// another program holds the port, or on Linux it was left in exclusive
// mode; PORT_NOT_REFUSED for any other outcome.
int zgb_hal_refusal();

// Closes the port; does nothing when none is open.  Also safe in a signal
// handler (on Linux it takes only system calls: it ends exclusive use with
// TIOCNXCL and closes), so a program that is interrupted or crashes can
// give the port back before it ends.
void zgb_hal_close();

// Writes numPacket bytes.  The count written, or -1 when the write failed
// (also when no port is open).
int zgb_hal_tx(const unsigned char* pPacket, int numPacket);

// Reads up to numPacket bytes, waiting at most about 1 ms for them.  The
// count read (0 when nothing arrived), or -1 when the read failed (also when
// no port is open).
int zgb_hal_rx(unsigned char* pPacket, int numPacket);
