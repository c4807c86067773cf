#include "zigbee.h"

#include "zgb_hal.h"

#include <cstring>

static const int PACKET_SIZE = 6;
static const unsigned char PACKET_HEAD0 = 0xFF;
static const unsigned char PACKET_HEAD1 = 0x55;

static unsigned char gbRcvPacket[PACKET_SIZE];  // packet being collected, from index 0
static unsigned char gbRcvPacketNum;            // bytes held in gbRcvPacket
static unsigned short gwRcvData;                // last word taken from a valid packet
static unsigned char gbRcvFlag;                 // 1 while gwRcvData waits for the caller
static unsigned char gbPortFailed;              // a read or write on the port failed

int zgb_initialize(int devIndex)
{
    if (zgb_hal_open(devIndex, 57600.0f) == 0)
        return 0;
    gbRcvFlag = 0;
    gwRcvData = 0;
    gbRcvPacketNum = 0;
    gbPortFailed = 0;
    return 1;
}

int zgb_refusal() { return zgb_hal_refusal(); }

void zgb_terminate() { zgb_hal_close(); }

int zgb_tx_data(int data)
{
    unsigned char lowbyte = (unsigned char)(data & 0xFF);
    unsigned char highbyte = (unsigned char)((data >> 8) & 0xFF);
    unsigned char SndPacket[PACKET_SIZE] = {
        PACKET_HEAD0, PACKET_HEAD1,
        lowbyte,      (unsigned char)~lowbyte,
        highbyte,     (unsigned char)~highbyte,
    };
    int written = zgb_hal_tx(SndPacket, PACKET_SIZE);
    if (written < 0)
        gbPortFailed = 1;
    return written == PACKET_SIZE ? 1 : 0;
}

// Where the packet held in the buffer starts: the first FF 55 pair; failing
// that, a trailing FF that may begin the next packet; failing that, past the
// end (everything held is noise).
static int packetStart()
{
    for (int i = 0; i + 1 < gbRcvPacketNum; ++i) {
        if (gbRcvPacket[i] == PACKET_HEAD0 && gbRcvPacket[i + 1] == PACKET_HEAD1)
            return i;
    }
    if (gbRcvPacket[gbRcvPacketNum - 1] == PACKET_HEAD0)
        return gbRcvPacketNum - 1;
    return gbRcvPacketNum;
}

static void resynchronise()
{
    if (gbRcvPacketNum < 2)
        return;
    int start = packetStart();
    if (start > 0) {
        memmove(gbRcvPacket, gbRcvPacket + start, size_t(gbRcvPacketNum - start));
        gbRcvPacketNum = (unsigned char)(gbRcvPacketNum - start);
    }
}

// Tests the complete packet held.  A good one is consumed whole.  A damaged
// one loses only its FF 55: the four bytes behind it may hold the start of
// the next packet (after a stray FF 55 on the line, they do), so the
// search for a packet goes on in them.
static void takePacket()
{
    const unsigned char* p = gbRcvPacket;
    if (p[0] == PACKET_HEAD0 && p[1] == PACKET_HEAD1 && p[2] == (unsigned char)~p[3] &&
        p[4] == (unsigned char)~p[5]) {
        gwRcvData = (unsigned short)(p[4] * 256 + p[2]);
        gbRcvFlag = 1;
        gbRcvPacket[0] = 0;
        gbRcvPacketNum = 0;
        return;
    }
    memmove(gbRcvPacket, gbRcvPacket + 2, PACKET_SIZE - 2);
    gbRcvPacketNum = PACKET_SIZE - 2;
    resynchronise();
}

int zgb_rx_check()
{
    // A waiting word holds everything behind it in the port's input queue.
    if (gbRcvFlag == 1)
        return 1;
    if (gbRcvPacketNum < PACKET_SIZE) {
        int RcvNum = zgb_hal_rx(gbRcvPacket + gbRcvPacketNum, PACKET_SIZE - gbRcvPacketNum);
        if (RcvNum > 0)
            gbRcvPacketNum = (unsigned char)(gbRcvPacketNum + RcvNum);
        else if (RcvNum < 0)
            gbPortFailed = 1;
    }
    resynchronise();
    if (gbRcvPacketNum == PACKET_SIZE)
        takePacket();
    return gbRcvFlag;
}

int zgb_rx_data()
{
    gbRcvFlag = 0;
    return gwRcvData;
}

int zgb_port_failed() { return gbPortFailed; }
