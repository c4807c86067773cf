// A fake serial port for the fuzz targets: a drop-in replacement of the
// POSIX platform file of the serial unit (gui/serial/bus_hal_posix.cpp).
//
// The library fake_bus_hal is the serial unit with this file in place of
// the platform one: the real bus_hal_common.cpp (reply time-out and
// stopwatch arithmetic) and bus_packet.cpp, so code above the serial unit
// runs unchanged.  To fuzz such code (a link, say), build its sources into
// the fuzz target and link fake_bus_hal instead of lumeye_serial:
//
//   lumeye_add_fuzzer(fuzz_something fuzz_something.cpp ../../gui/link/x.cpp
//                     LIBS fake_bus_hal Qt::Widgets)
//
// In the fuzz function: fake_bus_reset(), then feed the fuzz input as the
// bytes the device sends (fake_bus_feed now, or fake_bus_feed_after_write
// for answers that come only after a request), open the port as the code
// does (bus_hal_open always succeeds), run the code and check its outcome
// against fake_bus_sent() and fake_bus_received().
//
// Time is virtual: the counter behind every time-out and stopwatch moves
// only when the code reads (1 ms for a read that finds nothing, as the real
// read waits that long; the wire time of the bytes for one that finds some)
// and when it sleeps (bus_hal_sleep).  Time-outs therefore cost no real
// time, and a loop that never reads or sleeps is a hang that libFuzzer
// reports.  The clock never goes back, not even across fake_bus_reset.
//
// Every function of bus_hal.h and bus_hal_exit.h that the platform file
// defines is defined here too; a function added to the platform files
// belongs here as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Closes the port and forgets all bytes, fed and sent, and every setting.
void fake_bus_reset();

// Bytes the device has sent: readable from now on, after any fed before.
void fake_bus_feed(const uint8_t* data, size_t size);
// Bytes the device sends in answer to the next write: they become readable
// when the code next calls bus_hal_tx (one segment per write, in order).
void fake_bus_feed_after_write(const uint8_t* data, size_t size);

// The most bytes one read returns (0, the default: as many as asked for
// and available).
void fake_bus_set_read_limit(int maxBytes);
// When on, a read fails (-1) once every fed byte has been read, as when the
// device has gone (bus_hal_lost then says so); when off (the default), it
// then finds nothing (0).
void fake_bus_set_gone_when_drained(bool gone);

// Every byte written by the code so far, and every byte it has read.
const std::vector<uint8_t>& fake_bus_sent();
const std::vector<uint8_t>& fake_bus_received();
// Bytes fed and not read yet, including answers still waiting for a write;
// and those of them readable now.
size_t fake_bus_unread();
size_t fake_bus_readable();

// True while the port is open; how often bus_hal_clear was called.
bool fake_bus_open();
int fake_bus_clears();

// The virtual clock, in milliseconds, and its reading when the code last
// read a byte.
double fake_bus_now_ms();
double fake_bus_last_byte_ms();
// The virtual time when a read first found the device gone, or -1.
double fake_bus_lost_ms();
