#include "datalink_packets.h"

#include "bus_hal.h"
#include "linkprogress.h"


#include <cstring>

int makePacket(unsigned char* out, bool lead, unsigned char instruction, int paramCount, unsigned char p1,
               unsigned char p2)
{
    int n = 0;
    if (lead)
        out[n++] = LEAD_BYTE;
    const int header = n;
    out[n++] = 0xFF;
    out[n++] = 0xFF;
    out[n++] = CAMERA_ID;
    out[n++] = static_cast<unsigned char>(paramCount + 2);
    out[n++] = instruction;
    if (paramCount > 0)
        out[n++] = p1;
    if (paramCount > 1)
        out[n++] = p2;
    unsigned sum = 0;
    for (int i = header + 2; i < n; ++i)
        sum += out[i];
    out[n++] = static_cast<unsigned char>(~sum);
    return n;
}

void storeRegion(RegionRecord* record, const unsigned char* data)
{
    record->tag = data[0];
    record->color = data[1];
    record->pixelCount = static_cast<uint16_t>(data[2] | (data[3] << 8));
    memcpy(record->reserved, data + 4, sizeof record->reserved);
    record->maxX = data[12];
    record->minX = data[13];
    record->maxY = data[14];
    record->minY = data[15];
}

void storeBandedImage(const unsigned char* wire, unsigned char* frame, LinkProgress* progress)
{
    const int bands = FRAME_WIDTH / 4;
    const int bandSize = 4 * FRAME_HEIGHT;
    for (int b = 0; b < bands; ++b) {
        if (progress)
            progress->report(100 * b / bands);
        const unsigned char* band = wire + bandSize * b;
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            for (int i = 0; i < 4; ++i)
                frame[FRAME_HEIGHT * (4 * b + i) + y] = band[4 * y + i];
    }
}

void sendByte(unsigned char byte) { bus_hal_tx(&byte, 1); }

void sendBytes(std::initializer_list<unsigned char> bytes)
{
    bus_hal_tx(bytes.begin(), static_cast<int>(bytes.size()));
}

void showProgress(LinkProgress* progress, int percent)
{
    if (progress)
        progress->report(percent);
    else if (LinkProgress* hook = linkProgressHook())
        hook->report(percent);
}

bool stopRequested()
{
    LinkProgress* hook = linkProgressHook();
    return hook && hook->stopRequested();
}

void pause(int ms)
{
    if (!linkProgressHook()) {
        bus_hal_sleep(ms);
        return;
    }
    const int SLICE_MS = 10;
    for (int left = ms; left > 0 && !stopRequested(); left -= SLICE_MS)
        bus_hal_sleep(left < SLICE_MS ? left : SLICE_MS);
}

static int gCaptureExtraBytes = 0;  // of the last capture

int captureExtraBytes() { return gCaptureExtraBytes; }

void clearCaptureExtraBytes() { gCaptureExtraBytes = 0; }

// How long the line must stay silent after the picture: a few byte times,
// so a clean capture takes no longer than the picture's own wire time.
static const int SETTLE_BYTE_TIMES = 4;
// Draining after a damaged picture: until the line has been quiet this
// long (longer than a USB adapter holds bytes back), but never longer than
// DRAIN_LIMIT_MS in all.
static const int DRAIN_QUIET_MS = 20;
static const int DRAIN_LIMIT_MS = 1000;

int takeExtraBytes(int alreadyTaken)
{
    unsigned char scratch[256];
    int extra = alreadyTaken;
    BusCounter start;
    bus_hal_start(&start);
    const double settleMs = SETTLE_BYTE_TIMES * double(bus_hal_ms_per_byte());
    do {
        const int n = bus_hal_rx_now(scratch, sizeof scratch);
        if (n < 0)
            break;
        extra += n;
    } while (elapsedMs(&start) <= settleMs);
    if (extra > 0) {
        BusCounter quiet;
        bus_hal_start(&quiet);
        while (!elapsedExceeds(&quiet, DRAIN_QUIET_MS) && !elapsedExceeds(&start, DRAIN_LIMIT_MS)) {
            const int n = bus_hal_rx(scratch, sizeof scratch);
            if (n < 0)
                break;
            if (n > 0) {
                extra += n;
                bus_hal_start(&quiet);
            }
        }
    }
    gCaptureExtraBytes = extra;
    return extra;
}
