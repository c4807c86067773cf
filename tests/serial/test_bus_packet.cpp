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

BusCounter stretchedCounter()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return BusCounter(seconds / CLOCK_STRETCH * double(bus_hal_counter_frequency()));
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
    }

    // Runs one ping of identifier 1 against a device that answers `reply`.
    void pingWith(const char* reply, int id = 1)
    {
        peer.start({{6, 0, hexBytes(reply), false}});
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
    peer.start({{6, 0, reply, false}});
    bus_ping(1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(bus_rx_length(), 92);
    EXPECT_EQ(bus_rx_param(89), 89);
}

TEST_F(BusPacket, ReadWordAssemblesLowThenHigh)
{
    peer.start({{8, 0, hexBytes("FF FF 01 04 00 34 12 B4"), false}});
    EXPECT_EQ(bus_read_word(1, 0x24), 0x1234);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(toHex(peer.received()), "FF FF 01 04 02 24 02 D2");
}

TEST_F(BusPacket, ReadByteAndErrorBits)
{
    peer.start({{8, 0, hexBytes("FF FF 07 03 24 2A A7"), false}});
    EXPECT_EQ(bus_read_byte(7, 3), 0x2A);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
    EXPECT_EQ(bus_rx_error_bit(0x04), 1);
    EXPECT_EQ(bus_rx_error_bit(0x20), 1);
    EXPECT_EQ(bus_rx_error_bit(0x01), 0);
}

TEST_F(BusPacket, WriteRequestsCarryTheirParameters)
{
    peer.start({{8, 0, hexBytes("FF FF 01 02 00 FC"), false}, {9, 0, hexBytes("FF FF 01 02 00 FC"), false}});
    bus_write_byte(1, 0x19, 1);
    EXPECT_EQ(bus_result(), BUS_RX_OK);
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
    bus_ping(1);
    EXPECT_EQ(bus_result(), BUS_RX_CORRUPT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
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
