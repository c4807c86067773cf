// Test access to the clock behind the stopwatch helpers.
#pragma once

#include "bus_hal.h"

// Replaces the counter source (nullptr restores the real one).  The counter
// runs at bus_hal_counter_frequency() ticks per second.
void bus_hal_set_counter_source(BusCounter (*source)());
BusCounter bus_hal_counter_frequency();
