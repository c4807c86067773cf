/*
 * Runs request and reply transactions with devices on the serial bus, one at a time, through a
 * single static request buffer and a single reply buffer. bus_tx_packet completes and sends the
 * request and starts the reply time-out; bus_rx_packet is then called repeatedly, gathering bytes
 * until the result is no longer BUS_RX_WAITING. giBusy stays set from a successful send until the
 * reply is settled, and giResult carries the state between the two halves. The device calls at the
 * end fill in the request and run both halves in one go.
 */
#include "bus_packet.h"

#include "bus_hal.h"

#include <cstring>

// The length field counts the bytes after itself, so a whole packet is that value plus 4: at most
// 152 + 4 = 156 bytes of request, which fits in 160.
enum { REQUEST_SIZE = 160, REPLY_SIZE = 96, MAX_LENGTH_FIELD = 152 };
// Offset 4 has two names because a request carries its instruction where a reply carries its error
// bits.
enum { PKT_ID = 2, PKT_LENGTH = 3, PKT_INSTRUCTION = 4, PKT_ERRBIT = 4, PKT_PARAMETER = 5 };

static unsigned char gbRequest[REQUEST_SIZE];
static unsigned char gbReply[REPLY_SIZE];
static unsigned char gbReplyCount = 0;
static unsigned char gbReplyExpected = 0;
static int giResult = BUS_RX_OK;
static int giBusy = 0;

int bus_initialize(int devIndex, int baudnum)
{
    // baudnum is a divisor setting, not a rate: 1 gives 2000000 / 2 = 1,000,000 baud.
    float baudrate = 2000000.0f / float(baudnum + 1);
    if (bus_hal_open(devIndex, baudrate) == 0)
        return 0;
    giResult = BUS_RX_OK;
    giBusy = 0;
    return 1;
}

void bus_terminate() { bus_hal_close(); }

static bool instructionAllowed(int instruction)
{
    return (instruction >= 1 && instruction <= 6) || instruction == 0x83;
}

static unsigned char checksum(const unsigned char* packet)
{
    // Covers the id up to the last byte before the checksum, then inverts the sum. Id 1, length 2,
    // instruction 1 add up to 4, giving 0xFB.
    unsigned sum = 0;
    for (int i = PKT_ID; i <= packet[PKT_LENGTH] + 2; ++i)
        sum += packet[i];
    return static_cast<unsigned char>(~sum);
}

void bus_tx_packet()
{
    if (giBusy)
        return;
    giBusy = 1;
    if (gbRequest[PKT_LENGTH] > MAX_LENGTH_FIELD || !instructionAllowed(gbRequest[PKT_INSTRUCTION])) {
        giResult = BUS_TX_BAD_PACKET;
        giBusy = 0;
        return;
    }
    gbRequest[0] = 0xFF;
    gbRequest[1] = 0xFF;
    int length = gbRequest[PKT_LENGTH];
    gbRequest[length + 3] = checksum(gbRequest);

    // Late bytes of a failed reply must not be taken for the next one.
    if (giResult == BUS_RX_TIMEOUT || giResult == BUS_RX_CORRUPT)
        bus_hal_clear();

    int written = bus_hal_tx(gbRequest, length + 4);
    // A failed write returns -1, which becomes 255 here and cannot match, since a packet has at
    // most 156 bytes.
    if (static_cast<unsigned char>(written) != static_cast<unsigned char>(length + 4)) {
        giResult = BUS_TX_FAIL;
        giBusy = 0;
        return;
    }
    // A read reply holds the requested bytes plus 6 of framing: FF FF, id, length, error bits,
    // checksum. Reading 2 bytes therefore allows time for 8.
    if (gbRequest[PKT_INSTRUCTION] == BUS_INST_READ)
        bus_hal_set_timeout(gbRequest[PKT_PARAMETER + 1] + 6);
    else
        bus_hal_set_timeout(6);
    giResult = BUS_TX_OK;
}

// Drops bytes in front of the first FF FF pair so a reply starts at index 0.
static void resynchronise()
{
    int count = gbReplyCount;
    int i = 0;
    while (i < count - 1 && !(gbReply[i] == 0xFF && gbReply[i + 1] == 0xFF))
        ++i;
    // No pair was found. A final FF may be the first half of one, so it is kept together with the
    // byte before it, which a later pass drops; otherwise just the last byte stays.
    if (i == count - 1)
        i = gbReply[count - 1] == 0xFF ? count - 2 : count - 1;
    if (i > 0) {
        memmove(gbReply, gbReply + i, size_t(count - i));
        gbReplyCount = static_cast<unsigned char>(count - i);
    }
}

static void readMissing()
{
    // Asks for no more than is missing, so the buffer cannot run past the expected size. An error
    // adds nothing and ends up as a time-out.
    int n = bus_hal_rx(gbReply + gbReplyCount, gbReplyExpected - gbReplyCount);
    if (n > 0)
        gbReplyCount = static_cast<unsigned char>(gbReplyCount + n);
}

void bus_rx_packet()
{
    if (!giBusy)
        return;
    // Nobody answers a broadcast, so it counts as done without reading.
    if (gbRequest[PKT_ID] == BUS_BROADCAST_ID) {
        giResult = BUS_RX_OK;
        giBusy = 0;
        return;
    }
    // BUS_TX_OK marks the first call after a send. Later calls see BUS_RX_WAITING and continue
    // with the bytes gathered so far; 6 is the size of a reply without parameters.
    if (giResult == BUS_TX_OK) {
        gbReplyCount = 0;
        gbReplyExpected = 6;
    }
    readMissing();
    if (gbReplyCount < gbReplyExpected && bus_hal_timeout()) {
        giBusy = 0;
        giResult = gbReplyCount == 0 ? BUS_RX_TIMEOUT : BUS_RX_CORRUPT;
        return;
    }
    if (gbReplyCount >= 2)
        resynchronise();
    if (gbReplyCount < gbReplyExpected) {
        giResult = BUS_RX_WAITING;
        return;
    }
    if (gbReply[PKT_ID] != gbRequest[PKT_ID]) {
        giResult = BUS_RX_CORRUPT;
        giBusy = 0;
        return;
    }
    int expected = gbReply[PKT_LENGTH] + 4;
    // Checked before narrowing to a byte: a length field of 255 gives 259, which would turn into
    // 3.
    if (expected > REPLY_SIZE) {
        giResult = BUS_RX_CORRUPT;
        giBusy = 0;
        return;
    }
    gbReplyExpected = static_cast<unsigned char>(expected);
    if (gbReplyCount < gbReplyExpected) {
        readMissing();
        if (gbReplyCount < gbReplyExpected) {
            giResult = BUS_RX_WAITING;
            return;
        }
    }
    giResult = checksum(gbReply) == gbReply[gbReply[PKT_LENGTH] + 3] ? BUS_RX_OK : BUS_RX_CORRUPT;
    giBusy = 0;
}

void bus_txrx_packet()
{
    bus_tx_packet();
    if (giResult != BUS_TX_OK)
        return;
    // The time-out started by the send bounds this loop even when the device stays silent.
    do {
        bus_rx_packet();
    } while (giResult == BUS_RX_WAITING);
}

int bus_result() { return giResult; }

void bus_set_tx_id(int id) { gbRequest[PKT_ID] = static_cast<unsigned char>(id); }
void bus_set_tx_instruction(int instruction) { gbRequest[PKT_INSTRUCTION] = static_cast<unsigned char>(instruction); }
void bus_set_tx_param(int index, int value) { gbRequest[PKT_PARAMETER + index] = static_cast<unsigned char>(value); }
void bus_set_tx_length(int length) { gbRequest[PKT_LENGTH] = static_cast<unsigned char>(length); }
// bit is a mask, not a bit number.
int bus_rx_error_bit(int bit) { return (gbReply[PKT_ERRBIT] & bit) ? 1 : 0; }
int bus_rx_length() { return gbReply[PKT_LENGTH]; }
int bus_rx_param(int index) { return gbReply[PKT_PARAMETER + index]; }

int bus_make_word(int lowbyte, int highbyte) { return ((highbyte & 0xFF) << 8 | (lowbyte & 0xFF)) & 0xFFFF; }
int bus_low_byte(int word) { return word & 0xFF; }
int bus_high_byte(int word) { return (word >> 8) & 0xFF; }

// A device call never waits behind a transaction whose reply was not
// collected: that transaction is abandoned and counted as failed, so the
// new request first discards its leftover bytes.
static void abandonOpenTransaction()
{
    if (giBusy) {
        giBusy = 0;
        giResult = BUS_RX_CORRUPT;
    }
}

// length is the number of parameters plus 2, for the instruction and the checksum: a ping has 2, a
// word write with address and two data bytes has 5.
static void request(int id, int instruction, int length)
{
    abandonOpenTransaction();
    bus_set_tx_id(id);
    bus_set_tx_instruction(instruction);
    bus_set_tx_length(length);
}

void bus_ping(int id)
{
    request(id, BUS_INST_PING, 2);
    bus_txrx_packet();
}

int bus_read_byte(int id, int address)
{
    request(id, BUS_INST_READ, 4);
    bus_set_tx_param(0, address);
    bus_set_tx_param(1, 1);
    bus_txrx_packet();
    // Meaningful only when bus_result() is BUS_RX_OK; after a failure this is whatever the reply
    // buffer holds.
    return gbReply[PKT_PARAMETER];
}

void bus_write_byte(int id, int address, int value)
{
    request(id, BUS_INST_WRITE, 4);
    bus_set_tx_param(0, address);
    bus_set_tx_param(1, value);
    bus_txrx_packet();
}

int bus_read_word(int id, int address)
{
    request(id, BUS_INST_READ, 4);
    bus_set_tx_param(0, address);
    bus_set_tx_param(1, 2);
    bus_txrx_packet();
    // Words travel low byte first: 34 12 on the line is 0x1234.
    return bus_make_word(gbReply[PKT_PARAMETER], gbReply[PKT_PARAMETER + 1]);
}

void bus_write_word(int id, int address, int value)
{
    request(id, BUS_INST_WRITE, 5);
    bus_set_tx_param(0, address);
    bus_set_tx_param(1, bus_low_byte(value));
    bus_set_tx_param(2, bus_high_byte(value));
    bus_txrx_packet();
}
