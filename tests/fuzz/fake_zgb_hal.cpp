// The fake ZigBee adapter port: see fake_zgb_hal.h.
#include "fake_zgb_hal.h"

#include "zgb_hal.h"

#include <algorithm>
#include <deque>

// Plays the adapter's port from memory: fake_zgb_feed() fills a queue that zgb_hal_rx() drains,
// and zgb_hal_tx() collects what is written. All state is shared by the whole file, so
// fake_zgb_reset() comes before each run. It also closes the port, so zgb_hal_open() must follow,
// or reads and writes return -1.
static bool gbOpen = false;
static std::deque<uint8_t> gReadable;
static std::vector<uint8_t> gSent;
static uint8_t gReadPattern = 0;
static unsigned gReads = 0;
static bool gbReadFailed = false;

void fake_zgb_reset(uint8_t readPattern)
{
    gbOpen = false;
    gReadable.clear();
    gSent.clear();
    gReadPattern = readPattern;
    gReads = 0;
    gbReadFailed = false;
}

void fake_zgb_feed(const uint8_t* data, size_t size) { gReadable.insert(gReadable.end(), data, data + size); }

size_t fake_zgb_unread() { return gReadable.size(); }

const std::vector<uint8_t>& fake_zgb_sent() { return gSent; }

bool fake_zgb_read_failed() { return gbReadFailed; }

int zgb_hal_open(int, float baudrate)
{
    zgb_hal_close();
    gbOpen = baudrate >= 1.0f;
    return gbOpen ? 1 : 0;
}

int zgb_hal_refusal() { return 0; }

void zgb_hal_close() { gbOpen = false; }

int zgb_hal_tx(const unsigned char* pPacket, int numPacket)
{
    if (!gbOpen || numPacket < 0)
        return -1;
    gSent.insert(gSent.end(), pPacket, pPacket + numPacket);
    return numPacket;
}

int zgb_hal_rx(unsigned char* pPacket, int numPacket)
{
    if (!gbOpen || numPacket < 0)
        return -1;
    ++gReads;
    // Pattern 0x10 gives 2 here, so reads 3, 6 and 9 fail. Zero is tested first, as gReads % 1
    // would fail every read. A failed read leaves the queue untouched.
    unsigned failEvery = (gReadPattern >> 3) & 3;
    if (failEvery && gReads % (failEvery + 1) == 0) {
        gbReadFailed = true;
        return -1;
    }
    if ((gReadPattern & 0x20) && gReads % 2 == 0)
        return 0;
    int n = std::min(numPacket, int(gReadable.size()));
    if (int limit = gReadPattern & 7)
        n = std::min(n, limit);
    std::copy(gReadable.begin(), gReadable.begin() + n, pPacket);
    gReadable.erase(gReadable.begin(), gReadable.begin() + n);
    return n;
}
