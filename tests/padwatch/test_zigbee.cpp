// The ZigBee serial unit and packet layer against a pseudo-terminal device
// (on Windows, under Wine, the same device served by the peer daemon).
// Received bytes may reach the port in any chunks, so these tests poll for
// the outcome; the per-call reads are checked in the Linux-only tests.
#include "pty_peer.h"
#include "zgb_hal.h"
#include "zigbee.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

namespace {

using Clock = std::chrono::steady_clock;

// The tests open the port themselves, since some of them check the opening. TearDown runs before
// peer is destroyed, also after a failed ASSERT, so the port is given up while its device still
// exists.
class ZigBeeLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        peer.start();
    }
    void TearDown() override { zgb_terminate(); }

    // Polls as padwatch does until a word is waiting; -1 when none comes.
    static int nextWord(int timeoutMs = 10000)
    {
        // A word is built from two bytes and lies in 0 to 65535, so -1 cannot be mistaken for one.
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (zgb_rx_check() == 1)
                return zgb_rx_data();
        }
        return -1;
    }

    // Polls for a while and reports whether a word turned up.
    static bool anyWord(int ms = 100) { return nextWord(ms) != -1; }

    PtyPeer peer{3};
};

TEST(ZigBeeClosed, CloseWithoutPortAndIoOnClosedPortFailCleanly)
{
    zgb_hal_close();
    zgb_hal_close();
    unsigned char b = 0x55;
    // The serial unit reports a closed port as -1, the packet layer as 0.
    EXPECT_EQ(zgb_hal_tx(&b, 1), -1);
    EXPECT_EQ(zgb_hal_rx(&b, 1), -1);
    EXPECT_EQ(zgb_tx_data(1), 0);
}

TEST_F(ZigBeeLink, SilentPortReadsNothingAndStaysOpen)
{
    ASSERT_EQ(zgb_hal_open(3, 57600.0f), 1);
    unsigned char in[6];
    EXPECT_EQ(zgb_hal_rx(in, 6), 0);
    EXPECT_EQ(zgb_rx_check(), 0);
    unsigned char b = 0x42;
    EXPECT_EQ(zgb_hal_tx(&b, 1), 1);
    ASSERT_TRUE(peer.waitReceived(1, 10000));
}

TEST_F(ZigBeeLink, PortNumbersWithoutDeviceFailAndLeaveNoPortOpen)
{
    // The earlier port is opened anew in each round, so that the failing open has something to
    // close. INT_MIN gives the longest port name.
    for (int port : {0, -1, 4, INT_MAX, INT_MIN}) {
        ASSERT_EQ(zgb_hal_open(3, 57600.0f), 1);
        EXPECT_EQ(zgb_hal_open(port, 57600.0f), 0) << port;
        unsigned char b = 0;
        EXPECT_EQ(zgb_hal_tx(&b, 1), -1) << "the earlier port was closed first";
    }
}

TEST_F(ZigBeeLink, RatesThatAreNoLineSpeedAreRefused)
{
    // COM3 has a device here, so only the rate can cause the refusal. 1e20 is finite but beyond
    // any 32-bit integer.
    EXPECT_EQ(zgb_hal_open(3, 0.0f), 0);
    EXPECT_EQ(zgb_hal_open(3, -57600.0f), 0);
    EXPECT_EQ(zgb_hal_open(3, 1e20f), 0);
}

struct TxCase {
    int data;
    const char* bytes;
};

TEST_F(ZigBeeLink, SendsEachWordAsSixBytesWithComplements)
{
    // Low byte first, each followed by its complement, and only the low 16 bits count: 0x12345
    // goes out as 45 BA 23 DC, and -1 looks like 65535. The word 0x55FF keeps its FF and 55 apart
    // by the complement between them.
    const TxCase cases[] = {
        {513, "FF 55 01 FE 02 FD"},   {0, "FF 55 00 FF 00 FF"},     {-1, "FF 55 FF 00 FF 00"},
        {0x12345, "FF 55 45 BA 23 DC"}, {65535, "FF 55 FF 00 FF 00"}, {0x55FF, "FF 55 FF 00 55 AA"},
    };
    ASSERT_EQ(zgb_initialize(3), 1);
    size_t total = 0;
    for (const TxCase& c : cases) {
        EXPECT_EQ(zgb_tx_data(c.data), 1);
        // The peer keeps everything received so far, so the wait is for the running total and the
        // last six bytes are the new packet.
        total += 6;
        ASSERT_TRUE(peer.waitReceived(total, 10000));
        Bytes all = peer.received();
        EXPECT_EQ(toHex(Bytes(all.end() - 6, all.end())), c.bytes) << c.data;
    }
}

TEST_F(ZigBeeLink, WordsAreFoundBehindNoise)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    peer.send(hexBytes("00 FF 55 01 FE 02 FD"));
    EXPECT_EQ(nextWord(), 513);

    // Noise that ends in FF: the FF may start the next packet.
    peer.send(hexBytes("12 34 56 FF"));
    // This polling also makes the layer read the noise before the rest of the packet is sent.
    EXPECT_FALSE(anyWord());
    peer.send(hexBytes("55 08 F7 00 FF"));
    EXPECT_EQ(nextWord(), 8);

    // The noise holds FF and 55 several times, but never FF directly before 55 until the real
    // packet begins.
    peer.send(hexBytes("55 FF 00 12 55 55 FF 54 FF 56 00 01 FF 55 07 F8 00 FF"));
    EXPECT_EQ(nextWord(), 7);
}

TEST_F(ZigBeeLink, PacketsWithBadComplementAreDropped)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    peer.send(hexBytes("FF 55 01 FF 02 FD"));
    EXPECT_FALSE(anyWord());
    // Here the high byte fails: 02 needs FD, not FC. The packet right behind it must still arrive.
    peer.send(hexBytes("FF 55 01 FE 02 FC FF 55 03 FC 00 FF"));
    EXPECT_EQ(nextWord(), 3);
    EXPECT_FALSE(anyWord());
}

TEST_F(ZigBeeLink, AStrayHeaderBeforeAPacketDoesNotCostItsWord)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    // The first six bytes fail because FF is followed by 55, not 00. Giving up only their FF 55
    // leaves FF 55 01 FE, which 02 FD completes to 513.
    peer.send(hexBytes("FF 55 FF 55 01 FE 02 FD"));
    EXPECT_EQ(nextWord(), 513);
    peer.send(hexBytes("FF 55 01 FF FF 55 03 FC 00 FF"));
    EXPECT_EQ(nextWord(), 3);
    EXPECT_FALSE(anyWord());
}

TEST_F(ZigBeeLink, AWaitingWordStaysUntilTakenThenTheNextFollows)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    peer.send(hexBytes("FF 55 01 FE 02 FD FF 55 FF 00 FF 00"));
    auto deadline = Clock::now() + std::chrono::seconds(2);
    // Polls with zgb_rx_check alone, because nextWord would take the word that must stay waiting.
    while (zgb_rx_check() != 1 && Clock::now() < deadline) {
    }
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 513);
    EXPECT_EQ(zgb_rx_data(), 513) << "taking it twice gives it again";
    EXPECT_EQ(nextWord(), 65535);
}

TEST_F(ZigBeeLink, InitializingForgetsTheWordBefore)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    EXPECT_EQ(zgb_rx_data(), 0);
    peer.send(hexBytes("FF 55 05 FA 00 FF"));
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (zgb_rx_check() != 1 && Clock::now() < deadline) {
    }
    ASSERT_EQ(zgb_rx_check(), 1);
    ASSERT_EQ(zgb_initialize(3), 1);
    // No new bytes were sent, so a 1 here could only come from the word 5 received before.
    EXPECT_EQ(zgb_rx_check(), 0);
    EXPECT_EQ(zgb_rx_data(), 0);
}

}  // namespace
