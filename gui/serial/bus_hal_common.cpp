// Platform-independent part of the serial module: reply time-out and
// stopwatch arithmetic over the platform's counter.
#include "bus_hal.h"
#include "bus_hal_clock.h"
#include "bus_hal_platform.h"

static float gfMsPerByte = 0;
static BusCounter gReplyTimeoutStart = 0;
static float gfReplyTimeoutMs = 0;
static BusCounter (*gCounterSource)() = nullptr;

static BusCounter counterNow()
{
    return gCounterSource ? gCounterSource() : bus_hal_platform_counter();
}

void bus_hal_set_counter_source(BusCounter (*source)()) { gCounterSource = source; }

BusCounter bus_hal_counter_frequency() { return bus_hal_platform_frequency(); }

void bus_hal_set_ms_per_byte(float baudrate)
{
    // A byte takes ten bit times: start bit, eight data bits, stop bit. At 1,000,000 baud that is
    // 0.001 ms * 10 = 0.01 ms.
    gfMsPerByte = 1000.0f / baudrate * 10.0f;
}

float bus_hal_ms_per_byte() { return gfMsPerByte; }

float bus_hal_reply_timeout_ms() { return gfReplyTimeoutMs; }

void bus_hal_set_timeout(int numRcvByte)
{
    gReplyTimeoutStart = counterNow();
    // Line time of the expected bytes plus a fixed 34 ms. Six bytes at 1,000,000 baud give 0.06 +
    // 34 = 34.06 ms.
    gfReplyTimeoutMs = float(numRcvByte) * gfMsPerByte + 32.0f + 2.0f;
}

int bus_hal_timeout()
{
    BusCounter now = counterNow();
    // The ticks are subtracted as integers first, so a large counter value loses no precision in
    // the conversion to double.
    double elapsed = double(now - gReplyTimeoutStart) / double(bus_hal_platform_frequency()) * 1000.0;
    if (elapsed > gfReplyTimeoutMs)
        return 1;
    if (elapsed < 0)
        gReplyTimeoutStart = now;  // counter went backwards: restart the time-out
    return 0;
}

void bus_hal_start(BusCounter* start) { *start = counterNow(); }

double elapsedMs(const BusCounter* start)
{
    // Unlike bus_hal_timeout this never moves the start; a counter that went backwards yields a
    // negative time.
    return double(counterNow() - *start) / double(bus_hal_platform_frequency()) * 1000.0;
}

bool elapsedExceeds(const BusCounter* start, int limitMs)
{
    return elapsedMs(start) > limitMs;
}
