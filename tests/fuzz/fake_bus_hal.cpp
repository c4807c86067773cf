// The fake serial port: see fake_bus_hal.h.
#include "fake_bus_hal.h"

#include "bus_hal.h"
#include "bus_hal_exit.h"
#include "bus_hal_platform.h"

#include <algorithm>
#include <cstdio>
#include <deque>

static const BusCounter NS_PER_MS = 1000000;

static bool gbOpen = false;
static std::deque<uint8_t> gReadable;                     // arrived, not read yet
static std::deque<std::vector<uint8_t>> gAfterWrite;      // released one per write
static std::vector<uint8_t> gSent;
static std::vector<uint8_t> gReceived;
static int gReadLimit = 0;
static bool gbGoneWhenDrained = false;
static bool gbLost = false;  // a read found the device gone
static BusCounter gLostNs = 0;  // when it first did
static int gClears = 0;
static BusCounter gNowNs = 0;
static BusCounter gLastByteNs = 0;

static void advance(double ms) { gNowNs += BusCounter(ms * double(NS_PER_MS)); }

void fake_bus_reset()
{
    gbOpen = false;
    gbLost = false;
    gReadable.clear();
    gAfterWrite.clear();
    gSent.clear();
    gReceived.clear();
    gReadLimit = 0;
    gbGoneWhenDrained = false;
    gClears = 0;
}

void fake_bus_feed(const uint8_t* data, size_t size) { gReadable.insert(gReadable.end(), data, data + size); }

void fake_bus_feed_after_write(const uint8_t* data, size_t size) { gAfterWrite.emplace_back(data, data + size); }

void fake_bus_set_read_limit(int maxBytes) { gReadLimit = std::max(0, maxBytes); }

void fake_bus_set_gone_when_drained(bool gone) { gbGoneWhenDrained = gone; }

const std::vector<uint8_t>& fake_bus_sent() { return gSent; }

const std::vector<uint8_t>& fake_bus_received() { return gReceived; }

size_t fake_bus_unread()
{
    size_t n = gReadable.size();
    for (const std::vector<uint8_t>& answer : gAfterWrite)
        n += answer.size();
    return n;
}

size_t fake_bus_readable() { return gReadable.size(); }

bool fake_bus_open() { return gbOpen; }

int fake_bus_clears() { return gClears; }

double fake_bus_now_ms() { return double(gNowNs) / double(NS_PER_MS); }

double fake_bus_lost_ms() { return gbLost ? double(gLostNs) / double(NS_PER_MS) : -1.0; }

double fake_bus_last_byte_ms() { return double(gLastByteNs) / double(NS_PER_MS); }

// ------------------------------------------------- the platform functions

BusCounter bus_hal_platform_counter() { return gNowNs; }

BusCounter bus_hal_platform_frequency() { return 1000 * NS_PER_MS; }

char* bus_hal_port_name(int devIndex, char* buf, int size)
{
    snprintf(buf, size_t(size), "fake/COM%d", devIndex);
    return buf;
}

int bus_hal_open(int, float baudrate)
{
    bus_hal_close();
    bus_hal_set_ms_per_byte(baudrate);
    gbOpen = true;
    return 1;
}

void bus_hal_close()
{
    gbOpen = false;
    gbLost = false;
}

int bus_hal_lost() { return gbLost ? 1 : 0; }

int bus_hal_refusal() { return 0; }

void bus_hal_release() { gbOpen = false; }

void bus_hal_release_on_exit() {}

// The bytes of the device are still on their way: a purge drops nothing
// that the fake has not handed out.
void bus_hal_clear()
{
    if (gbOpen)
        ++gClears;
}

int bus_hal_tx(const unsigned char* pPacket, int numPacket)
{
    if (!gbOpen || numPacket < 0)
        return -1;
    gSent.insert(gSent.end(), pPacket, pPacket + numPacket);
    if (!gAfterWrite.empty()) {
        gReadable.insert(gReadable.end(), gAfterWrite.front().begin(), gAfterWrite.front().end());
        gAfterWrite.pop_front();
    }
    return numPacket;
}

// A read that finds nothing costs idleMs of virtual time.
static int readSome(unsigned char* pPacket, int numPacket, double idleMs)
{
    if (!gbOpen)
        return -1;
    if (numPacket <= 0)
        return 0;
    if (gReadable.empty() && gAfterWrite.empty() && gbGoneWhenDrained) {
        if (!gbLost)
            gLostNs = gNowNs;
        gbLost = true;
        return -1;
    }
    int n = std::min(numPacket, int(gReadable.size()));
    if (gReadLimit > 0)
        n = std::min(n, gReadLimit);
    if (n == 0) {
        advance(idleMs);
        return 0;
    }
    std::copy(gReadable.begin(), gReadable.begin() + n, pPacket);
    gReadable.erase(gReadable.begin(), gReadable.begin() + n);
    gReceived.insert(gReceived.end(), pPacket, pPacket + n);
    advance(double(n) * double(bus_hal_ms_per_byte()));
    gLastByteNs = gNowNs;
    return n;
}

// The real read waits up to 1 ms for bytes; the one that takes only what
// is there costs a byte time when there is nothing.
int bus_hal_rx(unsigned char* pPacket, int numPacket) { return readSome(pPacket, numPacket, 1.0); }

int bus_hal_rx_now(unsigned char* pPacket, int numPacket)
{
    return readSome(pPacket, numPacket, double(bus_hal_ms_per_byte()));
}

void bus_hal_sleep(int ms) { advance(double(std::max(ms, 0))); }
