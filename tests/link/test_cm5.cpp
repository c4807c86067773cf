// CM-5 / CM-510 link: controller lines on open and the banded capture with
// register 16 around it.
#include "link_wire.h"

#include "bus_hal.h"

#include "recorded_progress.h"

#include <cstring>

namespace {

const char* SET_16 = "78 FF FF 64 04 0D 10 03 77";
const char* CLEAR_16 = "78 FF FF 64 04 0D 10 00 7A";
const char* CAPTURE = "78 FF FF 64 02 0F 8A";

class Cm5Wire : public LinkWire {
protected:
    void SetUp() override { openFor(&link, 57600.0f); }
    DataLinkCM5 link;
    unsigned char frame[FRAME_SIZE];
};

}  // namespace

TEST(Cm5Open, WritesTheWakeLineThenTossAfterOneSecond)
{
    PtyPeer peer(TEST_PORT);
    peer.start();
    DataLinkCM5 link;
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_TRUE(link.openPort(TEST_PORT));
    EXPECT_GE(elapsedMs(&start), 1000.0);
    EXPECT_TRUE(link.portOpen);
    ASSERT_TRUE(peer.waitReceived(10, 2000));
    EXPECT_EQ(toHex(peer.received()), "0D 0A 00 74 6F 73 73 0D 0A 00");
    link.closePort();
}

TEST(Cm5Open, AMissingPortStillTakesTheSecond)
{
    PtyPeer peer(TEST_PORT);
    DataLinkCM5 link;
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.openPort(TEST_PORT + 1));
    EXPECT_GE(elapsedMs(&start), 1000.0);
    EXPECT_FALSE(link.portOpen);
}

TEST_F(Cm5Wire, CaptureStoresBandsOfFourColumnsAndSetsRegister16Around)
{
    const Bytes wire = pattern(FRAME_SIZE, 21);
    play({expect(SET_16, statusPacket(0)), expect(CAPTURE, wire), expect(CLEAR_16, statusPacket(0))});
    ASSERT_TRUE(link.captureImage(frame, nullptr));
    EXPECT_EQ(toHex(sent()), std::string(SET_16) + " " + CAPTURE + " " + CLEAR_16);
    struct Case {
        int wireIndex, x, y;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {4, 0, 1}, {480, 4, 0}, {19199, 159, 119}};
    for (const Case& c : cases)
        EXPECT_EQ(frame[120 * c.x + c.y], wire[size_t(c.wireIndex)]) << c.wireIndex;
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            ASSERT_EQ(frame[120 * x + y], wire[480 * (x / 4) + 4 * y + x % 4]) << x << "," << y;
}

TEST_F(Cm5Wire, CaptureReportsTheShareReceived)
{
    play({expect(9, statusPacket(0)), expect(7, pattern(FRAME_SIZE, 22)), expect(9, statusPacket(0))});
    RecordedProgress progress;
    ASSERT_TRUE(link.captureImage(frame, &progress));
    EXPECT_EQ(progress.highest(), 100);
}

TEST_F(Cm5Wire, CaptureOnModel30WritesNoRegister)
{
    link.camModel = 30;
    play({expect(CAPTURE, pattern(FRAME_SIZE, 23))});
    ASSERT_TRUE(link.captureImage(frame, nullptr));
    EXPECT_EQ(toHex(sent()), CAPTURE);
}

TEST_F(Cm5Wire, CaptureThatCannotWriteRegister16BackFailsWithTheNewImage)
{
    link.camModel = 20;
    const Bytes wire = pattern(FRAME_SIZE, 24);
    play({expect(9, statusPacket(0)), expect(7, wire), expect(9)});
    memset(frame, 0, sizeof frame);
    EXPECT_FALSE(link.captureImage(frame, nullptr));
    EXPECT_EQ(frame[120 * 4], wire[480]);
    EXPECT_EQ(frame[FRAME_SIZE - 1], wire[FRAME_SIZE - 1]);
}

TEST_F(Cm5Wire, CaptureIgnoresAFailedWriteBeforeTheImage)
{
    const Bytes wire = pattern(FRAME_SIZE, 25);
    play({expect(9), expect(7, wire), expect(9, statusPacket(0))});
    EXPECT_TRUE(link.captureImage(frame, nullptr));
    EXPECT_EQ(frame[1], wire[4]);
}

// The one ten-second time-out of this link.
TEST_F(Cm5Wire, ShortImageFailsAfterTenSecondsAndWritesRegister16Back)
{
    play({expect(9, statusPacket(0)), expect(7, pattern(FRAME_SIZE - 1, 26)), expect(9, statusPacket(0))});
    memset(frame, 0x77, sizeof frame);
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.captureImage(frame, nullptr));
    EXPECT_GE(elapsedMs(&start), 10000.0);
    EXPECT_EQ(toHex(sent()), std::string(SET_16) + " " + CAPTURE + " " + CLEAR_16);
    for (int i = 0; i < FRAME_SIZE; ++i)
        ASSERT_EQ(frame[i], 0x77);
}

TEST_F(Cm5Wire, InheritedOperationsUseTheBusPackets)
{
    play({expect(9, statusPacket(20, {0x42}))});
    char message[64];
    ASSERT_TRUE(link.checkCamera(message, sizeof message));
    EXPECT_STREQ(message, "Check Camera: Lumeye2 Found");
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 04 0C 00 01 8A");
}
