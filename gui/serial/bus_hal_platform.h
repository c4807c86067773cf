// What each platform backend provides to the common serial code.
#pragma once

#include "bus_hal.h"

BusCounter bus_hal_platform_counter();
BusCounter bus_hal_platform_frequency();
// Records the byte time of a successful open (gfMsPerByte).
void bus_hal_set_ms_per_byte(float baudrate);
