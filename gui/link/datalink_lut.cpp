// LUT transfer: after CAM_LUT_MODE the camera takes single command bytes
// and data bytes straight on the port, acknowledging each step. Each step's
// bytes (a command with its address or word) go out in one write: on a USB
// serial adapter every write may become a transfer of its own.
#include "datalink.h"
#include "datalink_packets.h"

#include "bus_hal.h"


static const int LUT_BLOCKS = 64;
static const int WORDS_PER_BLOCK = 32;
static const int FIRST_ADDRESS = 0x80;
// How long a step may wait for its answer.  A camera answers at once; the
// limit only tells how soon a camera that stopped answering is given up.
// Reading, too, waits a whole second: on a busy machine the answer can sit
// in the system for more than 100 ms before this thread gets to it.
static const int WRITE_ACK_MS = 1000;
static const int READ_ACK_MS = 1000;

// Switches the camera into LUT mode: it must answer with '*'.
static bool enterLutMode(DataLink* link)
{
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_LUT_MODE);
    unsigned char reply[1 + REPLY_SLACK] = {0};
    return link->transfer(packet, length, reply, 1, 300, nullptr) && reply[0] == '*';
}

// Waits for the one-byte acknowledgement of the command just sent.  The
// stopwatch starts here, right after its last byte.  Once the limit has
// passed, one last look takes a byte that has arrived meanwhile: on a busy
// machine this thread may look again only long after the camera answered,
// and an answer that came is not a camera that stopped answering.
static bool waitAck(int limitMs)
{
    BusCounter start;
    bus_hal_start(&start);
    unsigned char ack;
    for (;;) {
        int n = bus_hal_rx(&ack, 1);
        if (n > 0)
            return true;
        if (n < 0 && bus_hal_lost())
            return false;  // the device is gone
        if (elapsedExceeds(&start, limitMs))
            return bus_hal_rx_now(&ack, 1) > 0;
    }
}

static bool sendAddress(int address, int limitMs)
{
    sendBytes({'A', static_cast<unsigned char>(address & 0xFF), static_cast<unsigned char>(address >> 8)});
    return waitAck(limitMs);
}

// Shows block progress; true when the user asked to stop, through the
// caller's progress or, without one, through the thread's hook.
static bool blockStart(LinkProgress* progress, int block)
{
    showProgress(progress, 100 * block / (LUT_BLOCKS - 1));
    return progress ? progress->stopRequested() : stopRequested();
}

bool DataLinkUSB2Dyn::writeLut(const unsigned char* lut, LinkProgress* progress)
{
    if (!enterLutMode(this))
        return false;
    bus_hal_clear();
    sendByte('e');
    if (!waitAck(WRITE_ACK_MS) || !sendAddress(FIRST_ADDRESS, WRITE_ACK_MS))
        return false;
    for (int b = 0; b < LUT_BLOCKS; ++b) {
        if (blockStart(progress, b)) {
            sendByte('x');
            return true;
        }
        for (int w = 0; w < WORDS_PER_BLOCK; ++w) {
            int i = WORDS_PER_BLOCK * b + w;
            sendBytes({'w', lut[2 * i], lut[2 * i + 1]});
            if (!waitAck(WRITE_ACK_MS))
                return false;
        }
        if (!sendAddress(FIRST_ADDRESS + WORDS_PER_BLOCK * b, WRITE_ACK_MS))
            return false;
        sendByte('m');
        if (!waitAck(WRITE_ACK_MS))
            return false;
    }
    sendByte('x');
    return true;
}

// Reads one word after 'R': the camera sends byte 2i + 1 first.  As with
// an acknowledgement, bytes that arrived by the time the limit passed count.
static bool readWord(unsigned char* lut, int i)
{
    sendByte('R');
    BusCounter start;
    bus_hal_start(&start);
    unsigned char word[2];
    int got = 0;
    while (got < 2) {
        int n = bus_hal_rx(word + got, 2 - got);
        if (n > 0) {
            got += n;
        } else if (n < 0 && bus_hal_lost()) {
            return false;
        } else if (elapsedExceeds(&start, READ_ACK_MS)) {
            n = bus_hal_rx_now(word + got, 2 - got);
            if (n > 0)
                got += n;
            if (got < 2)
                return false;
        }
    }
    lut[2 * i + 1] = word[0];
    lut[2 * i] = word[1];
    return true;
}

static void endReadMode()
{
    sendBytes({'x', 'x', 'x'});
}

bool DataLinkUSB2Dyn::readLut(unsigned char* lut, LinkProgress* progress)
{
    if (!enterLutMode(this))
        return false;
    if (!sendAddress(FIRST_ADDRESS, READ_ACK_MS))
        return false;
    for (int b = 0; b < LUT_BLOCKS; ++b) {
        if (blockStart(progress, b)) {
            endReadMode();
            return true;
        }
        for (int w = 0; w < WORDS_PER_BLOCK; ++w)
            if (!readWord(lut, WORDS_PER_BLOCK * b + w))
                return false;
    }
    endReadMode();
    return true;
}
