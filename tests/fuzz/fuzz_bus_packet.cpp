// The bus packet layer's receive path (bus_rx_packet through the device
// calls) on fuzzed replies.
//
// Input: byte 0 chooses the reads (bits 0-2: the most bytes one read
// returns, 0 for as many as asked) and the line speed (bit 3: 57,142 baud,
// else 1,000,000); byte 1 the request (see request()); the rest is what the
// device sends.  Requests are repeated while unread bytes remain.
//
// Oracles, for every transaction:
// - it ends in BUS_RX_OK, BUS_RX_TIMEOUT or BUS_RX_CORRUPT (the fake port
//   writes every byte);
// - BUS_RX_TIMEOUT only when not one byte arrived;
// - BUS_RX_OK only for a broadcast or for a reply FF FF id length error
//   parameters checksum that arrived whole, in one piece, during the
//   transaction, with the request's identifier, a length that fits the
//   reply buffer and the right checksum;
// - it ends no later than its reply time-out after the later of its start
//   and its last byte, plus one idle read: no hang.
#include "bus_hal.h"
#include "bus_packet.h"
#include "fake_bus_hal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const int REPLY_SIZE = 96;
const int IDS[] = {1, 100, BUS_BROADCAST_ID};

[[noreturn]] void fail(const char* what, int result)
{
    fprintf(stderr, "%s (result %d)\n", what, result);
    abort();
}

// Six kinds of request to one of three identifiers; the last kind reads
// as many bytes as byte 1 says, so long and oversized replies are asked
// for too.
int request(uint8_t choice)
{
    int id = IDS[(choice / 6) % 3];
    switch (choice % 6) {
    case 0:
        bus_ping(id);
        break;
    case 1:
        bus_read_byte(id, 0x2A);
        break;
    case 2:
        bus_read_word(id, 0x2A);
        break;
    case 3:
        bus_write_byte(id, 0x2A, 0x55);
        break;
    case 4:
        bus_write_word(id, 0x2A, 0x1234);
        break;
    default:
        bus_set_tx_id(id);
        bus_set_tx_instruction(BUS_INST_READ);
        bus_set_tx_length(4);
        bus_set_tx_param(0, 0);
        bus_set_tx_param(1, choice);
        bus_txrx_packet();
        break;
    }
    return id;
}

// The reply as the layer holds it: byte k is bus_rx_param(k - 5).
Bytes heldReply()
{
    Bytes reply;
    for (int k = 0; k < bus_rx_length() + 4; ++k)
        reply.push_back(uint8_t(bus_rx_param(k - 5)));
    return reply;
}

void checkGoodReply(int id, const Bytes& arrived)
{
    if (bus_rx_length() + 4 > REPLY_SIZE)
        fail("accepted a reply longer than the reply buffer", BUS_RX_OK);
    Bytes reply = heldReply();
    if (reply[0] != 0xFF || reply[1] != 0xFF || reply[2] != id)
        fail("accepted a reply without the header and identifier", BUS_RX_OK);
    unsigned sum = 0;
    for (size_t k = 2; k + 1 < reply.size(); ++k)
        sum += reply[k];
    if (uint8_t(~sum) != reply.back())
        fail("accepted a reply with a wrong checksum", BUS_RX_OK);
    if (std::search(arrived.begin(), arrived.end(), reply.begin(), reply.end()) == arrived.end())
        fail("accepted a reply that did not arrive in one piece", BUS_RX_OK);
}

void transaction(uint8_t choice)
{
    size_t before = fake_bus_received().size();
    double start = fake_bus_now_ms();
    int id = request(choice);
    int result = bus_result();
    const Bytes& received = fake_bus_received();
    Bytes arrived(received.begin() + long(before), received.end());

    if (result != BUS_RX_OK && result != BUS_RX_TIMEOUT && result != BUS_RX_CORRUPT)
        fail("a transaction ended in an unexpected result", result);
    if (result == BUS_RX_TIMEOUT && !arrived.empty())
        fail("a time-out was reported although bytes arrived", result);
    if (result == BUS_RX_OK && id != BUS_BROADCAST_ID)
        checkGoodReply(id, arrived);

    double lastEvent = arrived.empty() ? start : std::max(start, fake_bus_last_byte_ms());
    double late = fake_bus_now_ms() - lastEvent - double(bus_hal_reply_timeout_ms());
    if (late > 1.5)
        fail("a transaction went on past its time-out", result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    fake_bus_reset();
    fake_bus_set_read_limit(data[0] & 7);
    fake_bus_feed(data + 2, size - 2);
    if (bus_initialize(3, (data[0] & 8) ? 34 : 1) != 1)
        abort();
    transaction(data[1]);
    for (int n = 1; n < 32 && fake_bus_unread() > 0; ++n)
        transaction(data[1]);
    bus_terminate();
    return 0;
}
