// ZigBee packet layer: 16-bit words to and from the far end of the radio
// link, each in a six-byte packet FF 55 low ~low high ~high.
//
// Calling order: zgb_initialize once; then any mix of zgb_tx_data and
// zgb_rx_check, with zgb_rx_data after each zgb_rx_check that returned 1;
// zgb_terminate at the end.  Nothing here prints.
#pragma once

// Opens the adapter on port devIndex at 57,600 baud and forgets any word
// received before.  1 when the port is open, 0 otherwise.
int zgb_initialize(int devIndex);

// Why the last zgb_initialize failed to open the adapter's port, as a
// PortRefusal (port_refusal.h; PORT_NOT_REFUSED for other failures).
int zgb_refusal();

// Closes the adapter's port.
void zgb_terminate();

// Sends the low 16 bits of data.  1 when all six bytes were written.
int zgb_tx_data(int data);

// Collects incoming bytes (one read of at most six, waiting at most about
// 1 ms).  1 while a received word is waiting to be taken.
int zgb_rx_check();

// Takes the waiting word (0 to 65535).  Without one it gives the previous
// word again.
int zgb_rx_data();

// 1 once a read or write on the adapter's port has failed since
// zgb_initialize: the adapter is gone (or, on Windows, a line error has
// stopped the port), and every later exchange fails too.
int zgb_port_failed();
