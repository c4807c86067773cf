// A fake ZigBee adapter port for the fuzz targets: a drop-in replacement of
// the platform file of padwatch's serial unit (src/zgb_hal_posix.cpp).  The
// library fake_zgb_hal is the packet layer (the real src/zigbee.cpp) over
// this file.
//
// The bytes fed are what the adapter receives from the far end; each read
// hands out some of them, shaped by a read pattern so that a fuzz input can
// also choose how the bytes trickle in:
//   bits 0-2  the most bytes one read returns (0: as many as asked for)
//   bits 3-4  every (n + 1)-th read fails (-1) instead (0: none fails)
//   bit 5     every other read finds nothing (0), as a quiet millisecond
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Closes the port, forgets every byte, and sets the read pattern.
void fake_zgb_reset(uint8_t readPattern);
void fake_zgb_feed(const uint8_t* data, size_t size);

// Bytes fed and not read yet; every byte written so far; whether a read
// has failed since the reset.
size_t fake_zgb_unread();
bool fake_zgb_read_failed();
const std::vector<uint8_t>& fake_zgb_sent();
