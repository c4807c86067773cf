// The short-command links: a RoboBuilder RBC controller, or the camera wired
// straight to the port, at 115,200 baud.  Every bus packet the operations
// build is sent as a six-byte short command FF FE instruction p1 p2 check,
// and the bare data bytes of the reply are stored where a status packet
// would carry them.
#include "datalink.h"
#include "datalink_packets.h"

#include "bus_hal.h"


#include <vector>

static const float RBC_BAUD = 115200.0f;
static const unsigned char RBC_FORWARD_COMMAND[17] = {0xFF, 0xFF, 0xAA, 0x55, 0xAA, 0x55, 0x37, 0xBA, 0x10,
                                                      0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00};
static const int FORWARD_PAUSE_MS = 200;
static const int CAPTURE_TIMEOUT_MS = 10000;
static const int MAX_PACKET = 100;

// Bytes the last transfer took in beyond those it awaited.
static int gTakenBeyond = 0;

bool DataLinkRoboBuilder::scanPorts(QStringList& portList) { return scanPortsAt(portList, RBC_BAUD); }

bool DataLinkRoboBuilder::openPort(int index)
{
    portOpen = bus_hal_open(index, RBC_BAUD) != 0;
    // Sent (and the pause kept) whatever the open gave; the controller's
    // answer is read and dropped.
    bus_hal_tx(RBC_FORWARD_COMMAND, sizeof RBC_FORWARD_COMMAND);
    pause(FORWARD_PAUSE_MS);
    unsigned char answer[sizeof RBC_FORWARD_COMMAND];
    bus_hal_rx(answer, sizeof answer);
    return portOpen;
}

bool DataLinkDirectConn::openPort(int index)
{
    portOpen = bus_hal_open(index, RBC_BAUD) != 0;
    return portOpen;
}

// Reply plan: the status-packet length the bus link would await becomes the
// number of bare data bytes and where they go.
static void replyPlan(int replyLength, int* count, int* offset)
{
    if (replyLength == 0 || replyLength == 1) {
        *count = replyLength;
        *offset = 0;
    } else if (replyLength == 6) {
        *count = 2;
        *offset = REPLY_DATA;
    } else {
        *count = replyLength - 6;
        *offset = REPLY_DATA;
    }
}

bool DataLinkRoboBuilder::transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength,
                                   int timeoutMs, LinkProgress* progress)
{
    if (!portOpen || length < 2 || length > MAX_PACKET || replyLength < 0)
        return false;
    // h: the second of the first two consecutive 0xFF bytes.  A packet
    // without them is refused before anything is sent.
    int h = -1;
    for (int i = 0; i + 1 < length && h < 0; ++i)
        if (packet[i] == 0xFF && packet[i + 1] == 0xFF)
            h = i + 1;
    if (h < 0)
        return false;
    bus_hal_clear();

    int count, offset;
    replyPlan(replyLength, &count, &offset);

    // Identifier and length are dropped; bytes past the packet's end count as 0.
    auto byteAt = [&](int pos) -> unsigned char { return pos < length ? packet[pos] : 0x00; };
    unsigned char command[6];
    command[0] = 0xFF;
    command[1] = 0xFE;
    command[2] = byteAt(h + 3);
    command[3] = byteAt(h + 4);
    command[4] = byteAt(h + 5);
    command[5] = (command[2] ^ command[3] ^ command[4]) & 0x7F;
    bus_hal_tx(command, 6);

    // Up to six bytes beyond the awaited ones are taken in (the reply buffer
    // holds replyLength + REPLY_SLACK); the next purge drops any excess.
    BusCounter start;
    bus_hal_start(&start);
    int got = 0;
    gTakenBeyond = 0;
    for (;;) {
        int n = bus_hal_rx(reply + offset + got, count + 6 - got);
        if (n > 0)
            got += n;
        else if (n < 0 && bus_hal_lost())
            return false;  // the device is gone: no reply can come
        if (count > 0)
            showProgress(progress, (got < count ? got : count) * 100 / count);
        if (got >= count) {
            gTakenBeyond = got - count;
            return true;
        }
        if (stopRequested())
            return false;
        if (elapsedExceeds(&start, timeoutMs)) {
            // One last look: a reply that arrived while this busy machine
            // kept the thread waiting still counts.
            while (got < count + 6 && (n = bus_hal_rx_now(reply + offset + got, count + 6 - got)) > 0)
                got += n;
            if (got < count)
                return false;
            gTakenBeyond = got - count;
            return true;
        }
    }
}

// Reads one camera register through a one-byte probe; false when unanswered.
static bool probeRegister(DataLink* link, unsigned char address, unsigned char* value)
{
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_READ_REGS, 2, address, 1);
    unsigned char reply[7 + REPLY_SLACK] = {0};
    if (!link->transfer(packet, length, reply, 7, 300, nullptr))
        return false;
    *value = reply[REPLY_DATA];
    return true;
}

bool DataLinkRoboBuilder::checkCamera(char* message, int messageSize)
{
    if (!portOpen) {
        setMessage(message, messageSize, "Check Camera: COM not open");
        return false;
    }
    // The bare reply has no status byte: register 0 tells model 2, register
    // 29 model 3.0; models 1 and 1.5 cannot be told apart here.
    unsigned char value = 0;
    if (!probeRegister(this, 0x00, &value)) {
        setMessage(message, messageSize, "Check Camera: No PING Resp.");
        return false;
    }
    if (value == 0x42) {
        camModel = CAM_MODEL_20;
    } else {
        if (!probeRegister(this, 0x1D, &value)) {
            setMessage(message, messageSize, "Check Camera: No PING Resp.");
            return false;
        }
        camModel = value == 0xA2 ? CAM_MODEL_30 : CAM_MODEL_NONE;
    }
    setMessage(message, messageSize, modelMessage(camModel));
    return true;
}

bool DataLinkRoboBuilder::captureImage(unsigned char* frame, LinkProgress* progress)
{
    static const unsigned char CAPTURE[9] = {LEAD_BYTE, 0xFF, 0xFF, CAMERA_ID, 0x02, CAM_CAPTURE_BANDED,
                                             0x00,      0x00, 0x00};
    clearCaptureExtraBytes();
    const int replyLength = FRAME_SIZE + 6;
    std::vector<unsigned char> reply(replyLength + REPLY_SLACK);
    if (!transfer(CAPTURE, sizeof CAPTURE, reply.data(), replyLength, CAPTURE_TIMEOUT_MS, progress))
        return false;
    if (takeExtraBytes(gTakenBeyond) > 0)
        return false;
    storeBandedImage(reply.data() + REPLY_DATA, frame, progress);
    pause(100);
    return true;
}

// The short-command camera is ready when both bare data bytes of its answer
// to the poll are 0.
static bool dataBytesZero(const unsigned char* reply)
{
    return reply[REPLY_DATA] == 0 && reply[REPLY_DATA + 1] == 0;
}

bool DataLinkRoboBuilder::readRegions(RegionTable* table, char* message, int messageSize)
{
    static const unsigned char TRIGGER[7] = {LEAD_BYTE, 0xFF, 0xFF, CAMERA_ID, 0x02, CAM_FIND_REGIONS, 0x8B};
    if (!sendTrigger(TRIGGER, sizeof TRIGGER)) {
        appendMessage(message, messageSize, ", error in capture");
        return false;
    }
    if (!waitResultReady(dataBytesZero, nullptr, 0)) {
        appendMessage(message, messageSize, ", timeout in capt.");
        return false;
    }
    for (int k = 1; k < 16; ++k) {
        unsigned char data[16];
        if (!readBlock16(CAM_READ, 16 * k, 100, data)) {
            appendMessage(message, messageSize, ", error reading Capt. data");
            return false;
        }
        storeRegion(&table->entry[k], data);
    }
    return true;
}

bool DataLinkRoboBuilder::readBlockResult(const unsigned char* trigger, uint8_t* dest, int count)
{
    return sendTrigger(trigger, 7) && waitResultReady(dataBytesZero, nullptr, 0) && readBlocks(dest, count, 200);
}

bool DataLinkRoboBuilder::readGriding(GridResult* result, char*, int)
{
    static const unsigned char TRIGGER[7] = {LEAD_BYTE, 0xFF, 0xFF, CAMERA_ID, 0x02, CAM_FIND_GRID, 0x84};
    return readBlockResult(TRIGGER, result->cell, 48);
}

bool DataLinkRoboBuilder::readGVG(GvgResult* result, char*, int)
{
    // This trigger carries 0x8C where the bus checksum would be 0x7C; on this
    // link the byte goes out as parameter 1 (short command FF FE 1D 8C 00 11).
    static const unsigned char TRIGGER[7] = {LEAD_BYTE, 0xFF, 0xFF, CAMERA_ID, 0x02, CAM_FIND_GVG, 0x8C};
    return readBlockResult(TRIGGER, result->cell, 20);
}
