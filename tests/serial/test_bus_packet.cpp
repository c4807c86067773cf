#include "bus_hal.h"
#include "bus_hal_clock.h"
#include "bus_packet.h"
#include "pty_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The layer's reply time-out is 34 ms for a short reply: a test device on a
// loaded machine may well be scheduled later than that.  The tests run the
// layer's clock twenty times slower than real time, so that every time-out
// still happens, only late enough for any device to have answered in time.
const int CLOCK_STRETCH = 20;
// And from a request on, the clock stands still until the device has put
// its reply on the line: a device served through another process (the
// peer daemon of the Wine runs), on a machine kept busy by a Wine prefix
// that is starting, may be later still.  The deadline then runs from the
// reply's arrival, as it would for a device that answers at once.  Held
// for at most this long, so that a test whose device never answers ends.
const double HOLD_LIMIT_S = 15;

double realSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct HeldClock {
    PtyPeer* peer = nullptr;
    size_t steps = 0;       // until the device has played this many steps
    bool held = false;
    double heldSince = 0;   // real seconds
    double heldInAll = 0;   // real seconds the clock stood still so far
};
HeldClock gClock;

BusCounter stretchedCounter()
{
    if (gClock.held) {
        const bool played = gClock.peer->waitPlayed(gClock.steps, 20);
        if (!played && realSeconds() - gClock.heldSince < HOLD_LIMIT_S)
            return BusCounter((gClock.heldSince - gClock.heldInAll) / CLOCK_STRETCH * double(bus_hal_counter_frequency()));
        gClock.held = false;
        gClock.heldInAll += realSeconds() - gClock.heldSince;
    }
    return BusCounter((realSeconds() - gClock.heldInAll) / CLOCK_STRETCH * double(bus_hal_counter_frequency()));
}

// The clock stands still from now until the device has played `steps`
// steps of its script.
void holdClockUntilPlayed(PtyPeer& peer, size_t steps)
{
    gClock.peer = &peer;
    gClock.steps = steps;
    gClock.heldSince = realSeconds();
    gClock.held = true;
}

class BusPacket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        bus_hal_set_counter_source(stretchedCounter);
        ASSERT_EQ(bus_initialize(3, 1), 1);
    }
    void TearDown() override
    {
        bus_terminate();
        bus_hal_set_counter_source(nullptr);
        gClock = HeldClock();
    }

    // Plays the script; the clock stands still until all of it is played.
    void serve(const std::vector<PeerStep>& steps)
    {
        peer.start(steps);
        holdClockUntilPlayed(peer, steps.size());
    }

    // Runs one ping of identifier 1 against a device that answers `reply`.
    void pingWith(const char* reply, int id = 1, int delayMs = 0)
    {
        serve({{6, delayMs, hexBytes(reply), false}});
        bus_ping(id);
    }

    PtyPeer peer{3};
};

}  // namespace

TEST_F(BusPacket, InitializeSetsTheByteTimeOfItsBaudNumber)
{
    struct {
        int baudNumber;
        float msPerByte;
    } cases[] = {{1, 0.01f}, {34, 0.175f}, {3, 0.02f}};
    for (auto& c : cases) {
        ASSERT_EQ(bus_initialize(3, c.baudNumber), 1);
        EXPECT_NEAR(bus_hal_ms_per_byte(), c.msPerByte, 1e-5) << c.baudNumber;
    }
    EXPECT_EQ(bus_initialize(9, 1), 0);  // no such port
}

TEST_F(BusPacket, PingRequestBytesAndValidReply)
{
    pingWith("FF FF 01 02 00 FC");
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(toHex(peer.received()), "FF FF 01 02 01 FB");
}

TEST_F(BusPacket, ReplyOutcomes)
{
    struct Case {
        const char* name;
        const char* reply;
        int expected;
    } cases[] = {
        {"stray bytes before the reply", "00 FF FF 01 02 00 FC", BUS_RX_OK},
        {"reply from another identifier", "FF FF 02 02 00 FB", BUS_RX_CORRUPT},
        {"checksum mismatch", "FF FF 01 02 00 FD", BUS_RX_CORRUPT},
        {"no answer", "", BUS_RX_TIMEOUT},
        {"three bytes then silence", "FF FF 01", BUS_RX_CORRUPT},
        {"length beyond the reply buffer", "FF FF 01 60 00 00", BUS_RX_CORRUPT},
        {"length one past the buffer", "FF FF 01 5D 00 00", BUS_RX_CORRUPT},
    };
    for (const Case& c : cases) {
        pingWith(c.reply);
        EXPECT_EQ(bus_result(), c.expected) << c.name;
        peer.stop();
    }
}

// A device that is late, as on a machine too busy to schedule it (longer
// than the stretched time-out of 680 ms), still has its reply judged on
// what it says, not timed out: the deadline runs from the reply's arrival.
TEST_F(BusPacket, LateDeviceIsJudgedOnItsReply)
{
    struct Case {
        const char* name;
        const char* reply;
        int expected;
    } cases[] = {
        {"a valid reply", "FF FF 01 02 00 FC", BUS_RX_OK},
        {"checksum mismatch", "FF FF 01 02 00 FD", BUS_RX_CORRUPT},
    };
    for (const Case& c : cases) {
        pingWith(c.reply, 1, 1200);
        EXPECT_EQ(bus_result(), c.expected) << c.name;
        peer.stop();
    }
}

TEST_F(BusPacket, LargestReplyThatFitsIsAccepted)
{
    // Length field 92: 96 bytes in all, exactly the reply buffer.
    Bytes reply = {0xFF, 0xFF, 0x01, 92, 0x00};
    unsigned sum = 0x01 + 92;
    for (int i = 0; i < 90; ++i) {
        reply.push_back(uint8_t(i));
        sum += unsigned(i);
    }
    reply.push_back(uint8_t(~sum));
    serve({{6, 0, reply, false}});
    bus_ping(1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(bus_rx_length(), 92);
    EXPECT_EQ(bus_rx_param(89), 89);
}

TEST_F(BusPacket, ReadWordAssemblesLowThenHigh)
{
    serve({{8, 0, hexBytes("FF FF 01 04 00 34 12 B4"), false}});
    EXPECT_EQ(bus_read_word(1, 0x24), 0x1234);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(toHex(peer.received()), "FF FF 01 04 02 24 02 D2");
}

TEST_F(BusPacket, ReadByteAndErrorBits)
{
    serve({{8, 0, hexBytes("FF FF 07 03 24 2A A7"), false}});
    EXPECT_EQ(bus_read_byte(7, 3), 0x2A);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(bus_rx_error_bit(0x04), 1);
    EXPECT_EQ(bus_rx_error_bit(0x20), 1);
    EXPECT_EQ(bus_rx_error_bit(0x01), 0);
}

TEST_F(BusPacket, WriteRequestsCarryTheirParameters)
{
    peer.start({{8, 0, hexBytes("FF FF 01 02 00 FC"), false}, {9, 0, hexBytes("FF FF 01 02 00 FC"), false}});
    holdClockUntilPlayed(peer, 1);
    bus_write_byte(1, 0x19, 1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    holdClockUntilPlayed(peer, 2);
    bus_write_word(1, 0x1E, 0x0200);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(toHex(peer.received()), "FF FF 01 04 03 19 01 DD FF FF 01 05 03 1E 00 02 D6");
}

TEST_F(BusPacket, BroadcastCompletesWithoutReading)
{
    peer.start();
    bus_write_byte(BUS_BROADCAST_ID, 3, 1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    ASSERT_TRUE(peer.waitReceived(8, 1000));
    EXPECT_EQ(toHex(peer.received()), "FF FF FE 04 03 03 01 F6");
}

TEST_F(BusPacket, RefusedRequestsWriteNothing)
{
    peer.start();
    struct {
        int length;
        int instruction;
        int expected;
    } cases[] = {
        {153, 1, BUS_TX_BAD_PACKET},
        {2, 7, BUS_TX_BAD_PACKET},
        {2, 0, BUS_TX_BAD_PACKET},
    };
    for (auto& c : cases) {
        bus_set_tx_id(1);
        bus_set_tx_length(c.length);
        bus_set_tx_instruction(c.instruction);
        bus_txrx_packet();
        EXPECT_EQ(bus_result(), c.expected);
    }
    EXPECT_FALSE(peer.waitReceived(1, 50));

    // 0x83 (sync write) is allowed; sent to the broadcast identifier it completes.
    bus_set_tx_id(BUS_BROADCAST_ID);
    bus_set_tx_length(2);
    bus_set_tx_instruction(0x83);
    bus_txrx_packet();
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    ASSERT_TRUE(peer.waitReceived(6, 1000));
    EXPECT_EQ(toHex(peer.received()), "FF FF FE 02 83 7C");
}

TEST_F(BusPacket, LateBytesOfAFailedReplyAreDropped)
{
    // The first reply is cut short and a damaged packet arrives late: it must
    // not be taken for the reply to the next request.
    // The late packet comes after the first reply's time-out (34 ms of the
    // stretched clock, 680 ms of real time).
    peer.start({{6, 0, hexBytes("FF FF 01"), false},
                {0, 1000, hexBytes("FF FF 01 02 00 00"), false},
                {6, 0, hexBytes("FF FF 01 02 00 FC"), false}});
    holdClockUntilPlayed(peer, 1);
    bus_ping(1);
    EXPECT_EQ(bus_result(), BUS_RX_CORRUPT);
    ASSERT_TRUE(peer.waitPlayed(2, 10000));
    holdClockUntilPlayed(peer, 3);
    bus_ping(1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
}

TEST_F(BusPacket, DeviceCallAbandonsATransactionLeftOpen)
{
    // A request sent by hand whose reply is never collected.
    peer.start({{6, 0, hexBytes("FF FF 01 02 00 FC"), false}, {6, 0, hexBytes("FF FF 02 02 00 FB"), false}});
    bus_set_tx_id(1);
    bus_set_tx_length(2);
    bus_set_tx_instruction(1);
    bus_tx_packet();
    ASSERT_EQ(bus_result(), BUS_TX_OK);
    ASSERT_TRUE(peer.waitReceived(6, 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The next call still sends its own request and reads its own reply,
    // not the stale one still queued from identifier 1.
    holdClockUntilPlayed(peer, 2);
    bus_ping(2);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(toHex(peer.received()), "FF FF 01 02 01 FB FF FF 02 02 01 FA");
}

TEST(BusWords, MakeAndSplit)
{
    EXPECT_EQ(bus_make_word(0x34, 0x12), 0x1234);
    EXPECT_EQ(bus_low_byte(0x1234), 0x34);
    EXPECT_EQ(bus_high_byte(0x1234), 0x12);
    EXPECT_EQ(bus_high_byte(0xABCD), 0xAB);
}
