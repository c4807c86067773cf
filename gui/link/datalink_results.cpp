// Processing results on the bus link: trigger, status polling, block reads.
#include "datalink.h"
#include "datalink_packets.h"

#include "bus_hal.h"

#include <cstring>

static const int POLL_LIMIT_MS = 1000;
static const int REGION_ENTRIES = 16;
static const int GRID_BLOCKS = 48;
static const int GVG_BLOCKS = 20;

bool DataLinkUSB2Dyn::sendTrigger(const unsigned char* packet, int length)
{
    unsigned char reply[REPLY_SLACK];
    return transfer(packet, length, reply, 0, 300, nullptr);
}

bool DataLinkUSB2Dyn::readBlock16(unsigned char instruction, int first, int timeoutMs, unsigned char* data)
{
    unsigned char packet[16];
    int length = makePacket(packet, false, instruction, 2, static_cast<unsigned char>(first), 16);
    unsigned char reply[22 + REPLY_SLACK];
    if (!transfer(packet, length, reply, 22, timeoutMs, nullptr))
        return false;
    memcpy(data, reply + REPLY_DATA, 16);
    return true;
}

bool DataLinkUSB2Dyn::readBlocks(uint8_t* dest, int count, int timeoutMs)
{
    for (int block = 0; block < count; ++block)
        if (!readBlock16(CAM_READ_BLOCK, block, timeoutMs, dest + 16 * block))
            return false;
    return true;
}

// On the bus the camera is ready when it answers the poll with exactly the
// status packet FF FF 64 02 00 99.
static bool busReady(const unsigned char* reply)
{
    static const unsigned char READY[6] = {0xFF, 0xFF, CAMERA_ID, 0x02, 0x00, 0x99};
    return memcmp(reply, READY, 6) == 0;
}

bool DataLinkUSB2Dyn::waitResultReady(ReadyReply ready, char* message, int messageSize)
{
    unsigned char ping[16];
    int length = makePacket(ping, false, CAM_PING);
    // Zeroed once: bytes that never arrive print as 0 or as an earlier poll left them.
    unsigned char reply[6 + REPLY_SLACK] = {0};
    pause(100);
    BusCounter start;
    bus_hal_start(&start);
    for (;;) {
        if (transfer(ping, length, reply, 6, 100, nullptr) && ready(reply))
            return true;
        if (portLost() || stopRequested())
            return false;  // no poll can be answered any more, or the user stopped waiting
        pause(10);
        if (message)
            appendMessage(message, messageSize, "  %d,%d,%d,%d,%d,%d", reply[0], reply[1], reply[2], reply[3],
                          reply[4], reply[5]);
        if (elapsedExceeds(&start, POLL_LIMIT_MS))
            return false;
    }
}

bool DataLinkUSB2Dyn::readRegions(RegionTable* table, char* message, int messageSize)
{
    unsigned char trigger[16];
    int length = makePacket(trigger, true, CAM_FIND_REGIONS);
    if (!sendTrigger(trigger, length)) {
        setMessage(message, messageSize, "invoke err");
        return false;
    }
    if (!waitResultReady(busReady, message, messageSize))
        return false;
    // Entry k is the camera's region memory at 16 * k; entry 0 is not read.
    for (int k = 1; k < REGION_ENTRIES; ++k) {
        unsigned char data[16];
        if (!readBlock16(CAM_READ, 16 * k, 200, data))
            return false;
        RegionRecord& r = table->entry[k];
        storeRegion(&r, data);
        appendMessage(message, messageSize, "   f:%d,c:%d,n:%d,(%d,%d)-(%d,%d)\r\n", r.tag, r.color, r.pixelCount,
                      r.minX, r.minY, r.maxX, r.maxY);
    }
    return true;
}

bool DataLinkUSB2Dyn::readGriding(GridResult* result, char*, int)
{
    unsigned char trigger[16];
    int length = makePacket(trigger, true, CAM_FIND_GRID);
    return sendTrigger(trigger, length) && waitResultReady(busReady, nullptr, 0) && readBlocks(result->cell, GRID_BLOCKS, 200);
}

bool DataLinkUSB2Dyn::readGVG(GvgResult* result, char*, int)
{
    unsigned char trigger[16];
    int length = makePacket(trigger, true, CAM_FIND_GVG);
    return sendTrigger(trigger, length) && waitResultReady(busReady, nullptr, 0) && readBlocks(result->cell, GVG_BLOCKS, 200);
}
