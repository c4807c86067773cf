// Linux-only checks of the ZigBee serial unit and packet layer: the line
// settings, the exclusive open, and exactly what each receive call reads,
// seen through the port's input queue.
#include "pty_peer.h"
#include "zgb_hal.h"
#include "zigbee.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A device on COM3 plus a second descriptor of the program's side of the
// line, opened before the unit claims the port, to see how many bytes wait
// in the port's input queue.
class ZigBeePort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        peer.start();
        probe = open(peer.pty().slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(probe, 0);
    }
    void TearDown() override
    {
        zgb_terminate();
        close(probe);
    }

    int queued()
    {
        int n = 0;
        ioctl(probe, FIONREAD, &n);
        return n;
    }

    // Sends bytes as the device and waits until all of them wait in the
    // port's input queue, so that the next read can take them in one go.
    void arrive(const char* hex)
    {
        Bytes bytes = hexBytes(hex);
        int target = queued() + int(bytes.size());
        ASSERT_TRUE(peer.send(bytes));
        auto deadline = Clock::now() + std::chrono::seconds(2);
        while (queued() < target && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(queued(), target);
    }

    PtyPeer peer{3};
    int probe = -1;
};

TEST_F(ZigBeePort, OpensRawAt57600WithoutTranslation)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    struct termios2 tio;
    ASSERT_EQ(ioctl(peer.pty().masterFd(), TCGETS2, &tio), 0);
    EXPECT_EQ(tio.c_ospeed, 57600u);
    EXPECT_EQ(tio.c_cflag & CSIZE, unsigned(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | ICRNL), 0u);

    const unsigned char out[] = {0x0D, 0x0A, 0x11, 0x13, 0x03};
    EXPECT_EQ(zgb_hal_tx(out, 5), 5);
    ASSERT_TRUE(peer.waitReceived(5, 10000));
    EXPECT_EQ(toHex(peer.received()), "0D 0A 11 13 03");
}

TEST(ZigBeeSerialNames, TheLongestPortNumberFormsItsFullName)
{
    PtyPeer lowest(INT_MIN);
    ASSERT_TRUE(lowest.ok());
    EXPECT_EQ(zgb_hal_open(INT_MIN, 57600.0f), 1);
    zgb_hal_close();
}

TEST_F(ZigBeePort, APortHeldByAnotherProgramIsNotOpened)
{
    ASSERT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(zgb_initialize(3), 0);
    flock(probe, LOCK_UN);
    EXPECT_EQ(zgb_initialize(3), 1);
}

TEST_F(ZigBeePort, ReadsAndWritesFailOnceTheDeviceIsGone)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    peer.stop();
    peer.hangUp();
    close(probe);
    probe = -1;
    unsigned char in[6];
    EXPECT_EQ(zgb_hal_rx(in, 6), -1);
    EXPECT_EQ(zgb_rx_check(), 0);
    EXPECT_EQ(zgb_tx_data(1), 0);
}


TEST_F(ZigBeePort, StrayByteBeforePacketIsDroppedAndPacketCompletedByNextRead)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    arrive("00 FF 55 01 FE 02 FD");
    EXPECT_EQ(zgb_rx_check(), 0);
    EXPECT_EQ(queued(), 1) << "one read of six bytes";
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 513);
}

TEST_F(ZigBeePort, NoiseIsDroppedUpToAFinalFF)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    arrive("12 34 56 FF");
    EXPECT_EQ(zgb_rx_check(), 0);
    // Only the FF is held: the next five bytes complete the packet in one read.
    arrive("55 01 FE 02 FD");
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 513);
}

TEST_F(ZigBeePort, PacketWithBadComplementIsDroppedWhole)
{
    const char* damaged[] = {"FF 55 01 FF 02 FD", "FF 55 01 FE 02 FC"};
    ASSERT_EQ(zgb_initialize(3), 1);
    for (const char* bad : damaged) {
        arrive(bad);
        arrive("FF 55 03 FC 00 FF");
        EXPECT_EQ(zgb_rx_check(), 0) << bad;
        EXPECT_EQ(queued(), 6) << "the six damaged bytes are consumed";
        EXPECT_EQ(zgb_rx_check(), 1);
        EXPECT_EQ(zgb_rx_data(), 3);
    }
}

struct DamagedHeadCase {
    const char* name;
    const char* damaged;  // a complete packet that fails its test
    const char* rest;     // the rest of the packet that starts inside it
    int word;
};

// A damaged packet gives up only its FF 55; a packet that starts in its
// other four bytes still arrives.
TEST_F(ZigBeePort, DamagedPacketLosesOnlyItsHeaderSoAPacketStartingInsideItArrives)
{
    const DamagedHeadCase cases[] = {
        {"stray FF 55 just before a packet", "FF 55 FF 55 01 FE", "02 FD", 513},
        {"packet starting in the last two bytes", "FF 55 01 FF FF 55", "03 FC 00 FF", 3},
        {"FF at the end may start the next packet", "FF 55 00 00 00 FF", "55 07 F8 00 FF", 7},
    };
    ASSERT_EQ(zgb_initialize(3), 1);
    for (const DamagedHeadCase& c : cases) {
        arrive(c.damaged);
        arrive(c.rest);
        int rest = int(hexBytes(c.rest).size());
        EXPECT_EQ(zgb_rx_check(), 0) << c.name;
        EXPECT_EQ(queued(), rest) << c.name << ": one read of six bytes";
        EXPECT_EQ(zgb_rx_check(), 1) << c.name << ": the bytes kept and one more read make the packet";
        EXPECT_EQ(queued(), 0) << c.name;
        EXPECT_EQ(zgb_rx_data(), c.word) << c.name;
    }
}

TEST_F(ZigBeePort, AWaitingWordHoldsBackTheNextPacket)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    arrive("FF 55 01 FE 02 FD FF 55 FF 00 FF 00");
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(queued(), 6) << "nothing read while the word waits";
    EXPECT_EQ(zgb_rx_data(), 513);
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 65535);
    EXPECT_EQ(zgb_rx_check(), 0);
}

TEST_F(ZigBeePort, TakingTheWordTwiceGivesItAgain)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    EXPECT_EQ(zgb_rx_data(), 0);
    arrive("FF 55 05 FA 00 FF");
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 5);
    EXPECT_EQ(zgb_rx_data(), 5);
    EXPECT_EQ(zgb_rx_check(), 0);
}

TEST_F(ZigBeePort, InitializingAgainForgetsTheWaitingWordAndPartPacket)
{
    ASSERT_EQ(zgb_initialize(3), 1);
    arrive("FF 55 05 FA 00 FF");
    EXPECT_EQ(zgb_rx_check(), 1);
    ASSERT_EQ(zgb_initialize(3), 1);
    EXPECT_EQ(zgb_rx_check(), 0);
    EXPECT_EQ(zgb_rx_data(), 0);

    arrive("FF 55 09");
    EXPECT_EQ(zgb_rx_check(), 0);
    ASSERT_EQ(zgb_initialize(3), 1);
    arrive("FF 55 0A F5 00 FF");
    EXPECT_EQ(zgb_rx_check(), 1);
    EXPECT_EQ(zgb_rx_data(), 10);
}

}  // namespace
