// USB2Dynamixel link: the bytes on the wire for transfer, identification,
// capture and registers.
#include "link_wire.h"

#include "bus_hal.h"
#include "ptyport.h"

#include <cstring>
#include <string>
#include <thread>

namespace {

// The link is a plain member, opened anew for each test at 1000000 instead of the short-command
// links' 115200.
class Usb2DynWire : public LinkWire {
protected:
    void SetUp() override { openFor(&link, 1000000.0f); }
    DataLinkUSB2Dyn link;
};

double msSince(const BusCounter& start) { return elapsedMs(&start); }

}  // namespace

// The checksum is the inverted low byte of the sum from the identifier to the last parameter: 64 +
// 02 + 17 = 7D gives 82. The leading 78 and the FF FF are not counted. The last row overflows a
// byte: the sum 179 is cut to 79 and gives 86. The caller's last byte is only a placeholder.
TEST_F(Usb2DynWire, TransferWritesTheChecksumWhateverTheCallerPutThere)
{
    struct Case {
        const char* given;
        const char* onWire;
    } cases[] = {
        {"78 FF FF 64 02 17 00", "78 FF FF 64 02 17 82"},
        {"78 FF FF 64 02 17 5A", "78 FF FF 64 02 17 82"},
        {"FF FF 64 04 16 05 10 00", "FF FF 64 04 16 05 10 6C"},
        {"FF FF 64 02 01 00", "FF FF 64 02 01 98"},
        {"78 FF FF 64 04 0C 00 01 00", "78 FF FF 64 04 0C 00 01 8A"},
        {"78 FF FF 64 04 0D 05 FF 00", "78 FF FF 64 04 0D 05 FF 86"},
    };
    for (const Case& c : cases) {
        play({});
        Bytes packet = hexBytes(c.given);
        const Bytes original = packet;
        unsigned char reply[8];
        EXPECT_TRUE(link.transfer(packet.data(), int(packet.size()), reply, 0, 300, nullptr));
        EXPECT_EQ(toHex(sent()), c.onWire) << c.given;
        EXPECT_EQ(packet, original) << "the caller's packet is left alone";
    }
}

TEST_F(Usb2DynWire, TransferOnAClosedLinkSendsNothing)
{
    play({});
    // The peer is still there, so it is the flag alone that has to stop the write.
    link.portOpen = false;
    Bytes packet = hexBytes("FF FF 64 02 01 98");
    unsigned char reply[16];
    EXPECT_FALSE(link.transfer(packet.data(), 6, reply, 6, 300, nullptr));
    EXPECT_TRUE(nothingSent());
}

// A reply length of 0 makes the call return after writing, without using up the five seconds.
TEST_F(Usb2DynWire, TransferWithNoReplyExpectedReturnsAtOnce)
{
    play({});
    Bytes packet = hexBytes("78 FF FF 64 02 0E 8B");
    unsigned char reply[8];
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_TRUE(link.transfer(packet.data(), 7, reply, 0, 5000, nullptr));
    EXPECT_LT(msSince(start), 1000.0);
}

// The reply of 22 bytes is six bytes of framing and 16 of data, and the last one never comes. The
// call waits out its 200 ms and returns false, but the 21 bytes received stay in the caller's
// buffer and the last place is untouched.
TEST_F(Usb2DynWire, ReplyOneByteShortFailsAfterTheTimeOutKeepingTheBytes)
{
    const Bytes answer = pattern(21, 1);
    play({expect("FF FF 64 04 16 00 10 71", answer)});
    Bytes packet = hexBytes("FF FF 64 04 16 00 10 71");
    unsigned char reply[22] = {0};
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.transfer(packet.data(), 8, reply, 22, 200, nullptr));
    EXPECT_GE(msSince(start), 200.0);
    EXPECT_EQ(Bytes(reply, reply + 21), answer);
    EXPECT_EQ(reply[21], 0);
}

TEST_F(Usb2DynWire, TransferDropsBytesThatWaitedBeforeTheCommand)
{
    play({});
    peer.send(hexBytes("01 02 03"));
    // Lets the three bytes reach the port's input, so that they are really waiting when the
    // command is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    play({expect(6, statusPacket(0))});
    Bytes packet = hexBytes("FF FF 64 02 01 98");
    unsigned char reply[6];
    ASSERT_TRUE(link.transfer(packet.data(), 6, reply, 6, 300, nullptr));
    EXPECT_EQ(Bytes(reply, reply + 6), statusPacket(0));
}

// A status reply counts from its header FF FF 64: what comes before it is
// noise and is dropped, whether or not it looks like the start of a header.
TEST_F(Usb2DynWire, StatusReplyCountsFromItsHeader)
{
    const Bytes reply = statusPacket(20, {0x42});  // 7 bytes
    // The reply length alone must not end the search. With one FF more, the bytes FF FF FF 64 need
    // the match to slide on by one instead of starting over. In the last case seven bytes arrive,
    // enough by count, but without a header the transfer has to fail.
    struct Case {
        const char* name;
        Bytes arriving;
        bool ok;
    } cases[] = {
        {"clean", reply, true},
        {"noise before", concat({hexBytes("00 12"), reply}), true},
        {"a lone FF before", concat({hexBytes("FF 00"), reply}), true},
        {"FF FF of another identifier before", concat({hexBytes("FF FF 65 01"), reply}), true},
        {"one FF more", concat({hexBytes("FF"), reply}), true},
        {"noise as long as the reply and more", concat({pattern(9, 3), reply}), true},
        {"header lost, noise to full length", concat({hexBytes("00 00 00"), Bytes(reply.begin() + 3, reply.end())}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play({expect(9, c.arriving)});
        Bytes packet = hexBytes("78 FF FF 64 04 0C 00 01 8A");
        unsigned char got[7 + 7] = {0};
        EXPECT_EQ(link.transfer(packet.data(), 9, got, 7, 300, nullptr), c.ok);
        // After a failure the content of the buffer is not specified here, so it is compared for
        // good replies only.
        if (c.ok) {
            EXPECT_EQ(Bytes(got, got + 7), reply);
        }
    }
}

// The pictures and the LUT mode's answer come bare: nothing to align on.
TEST_F(Usb2DynWire, RawRepliesAreTakenAsTheyCome)
{
    play({expect(7, hexBytes("2A"))});
    Bytes lutMode = hexBytes("78 FF FF 64 02 10 89");
    unsigned char star[1 + 7] = {0};
    ASSERT_TRUE(link.transfer(lutMode.data(), 7, star, 1, 300, nullptr));
    EXPECT_EQ(star[0], '*');

    // These pixels begin with the bytes of a status header, and the whole picture must still
    // arrive unchanged.
    const Bytes picture = concat({hexBytes("FF FF 64"), pattern(FRAME_SIZE - 3, 5)});
    play({expect(7, picture)});
    Bytes capture = hexBytes("78 FF FF 64 02 17 82");
    static unsigned char wire[FRAME_SIZE + 7];
    ASSERT_TRUE(link.transfer(capture.data(), 7, wire, FRAME_SIZE, 1000, nullptr));
    EXPECT_EQ(Bytes(wire, wire + FRAME_SIZE), picture);
}

// A vanished device ends the wait at once instead of after the time-out.
TEST_F(Usb2DynWire, DeviceGoneEndsTheTransferAtOnce)
{
    PeerStep hangUp = expect(7);
    // The peer goes away after reading the seven command bytes, without sending anything.
    // portLost() then tells the caller that the device is gone.
    hangUp.hangUp = true;
    play({hangUp});
    Bytes capture = hexBytes("78 FF FF 64 02 17 82");
    static unsigned char wire[FRAME_SIZE + 7];
    EXPECT_FALSE(link.transfer(capture.data(), 7, wire, FRAME_SIZE, 10000, nullptr));
    EXPECT_TRUE(link.portLost());
}

TEST(ScanPorts, ListsEveryPortThatOpensByItsNumber)
{
    // The first port owns the folder that the other two join and that the scope makes the links
    // search. It is declared first and so destroyed last.
    PtyPort com0(0);
    PtyPort com3(3, com0.dir());
    PtyPort com17(17, com0.dir());
    ComPortDirScope scope(com0.dir());
    DataLinkUSB2Dyn usb;
    DataLinkCM5 cm5;
    DataLinkRoboBuilder rbc;
    DataLinkDirectConn direct;
    for (DataLink* link : {static_cast<DataLink*>(&usb), static_cast<DataLink*>(&cm5),
                           static_cast<DataLink*>(&rbc), static_cast<DataLink*>(&direct)}) {
        // The old entry shows that scanPorts replaces the list and does not append to it.
        QStringList ports{"stale"};
        EXPECT_TRUE(link->scanPorts(ports));
        // The order is by number: sorted as text, "17" would come before "3". Probing opens the
        // ports, so the link must also be closed again afterwards.
        EXPECT_EQ(ports, QStringList({"0", "3", "17"}));
        EXPECT_FALSE(link->portOpen);
    }
}

// With nothing found the result is false, and the list is still cleared, so a caller never keeps
// old entries.
TEST(ScanPorts, NoPortGivesFalseAndAnEmptyList)
{
    PtyPort elsewhere(25);  // beyond the 20 probed numbers
    ComPortDirScope scope(elsewhere.dir());
    DataLinkUSB2Dyn usb;
    DataLinkCM5 cm5;
    DataLinkDirectConn direct;
    for (DataLink* link : {static_cast<DataLink*>(&usb), static_cast<DataLink*>(&cm5),
                           static_cast<DataLink*>(&direct)}) {
        QStringList ports{"stale"};
        EXPECT_FALSE(link->scanPorts(ports));
        EXPECT_TRUE(ports.isEmpty());
    }
}

TEST(OpenPort, SetsPortOpenFromTheOpenAndCloseClearsIt)
{
    PtyPeer peer(TEST_PORT);
    DataLinkUSB2Dyn link;
    // No port 4 exists here. The failed open must leave the object usable, since the next open on
    // it has to succeed.
    EXPECT_FALSE(link.openPort(4));
    EXPECT_FALSE(link.portOpen);
    EXPECT_TRUE(link.openPort(TEST_PORT));
    EXPECT_TRUE(link.portOpen);
    link.closePort();
    EXPECT_FALSE(link.portOpen);
    unsigned char byte = 0;
    EXPECT_EQ(bus_hal_tx(&byte, 1), -1) << "the port is closed";
}

// The reply's status is looked at together with register 0. Status 30 is enough by itself for
// model 30, while status 20 needs 0x42 for model 20. With status 0, 0x40 gives model 10 and 0x42
// gives 15. Status 5 still accepts 0x42 as 15 but not 0x40. An unrecognised pair sets model 0 and
// still returns true, because the camera did answer.
TEST_F(Usb2DynWire, CheckCameraDecidesTheModelByStatusAndRegisterZero)
{
    struct Case {
        uint8_t status;
        uint8_t reg0;
        int model;
        const char* message;
    } cases[] = {
        {0, 0x40, 10, "Check Camera: Lumeye Found"},
        {0, 0x42, 15, "Check Camera: Lumeye1.5 Found"},
        {0, 0x41, 0, "Check Camera: Not found"},
        {20, 0x42, 20, "Check Camera: Lumeye2 Found"},
        {20, 0x40, 0, "Check Camera: Not found"},
        {30, 0x00, 30, "Check Camera: Lumeye3.0 Found"},
        {30, 0x42, 30, "Check Camera: Lumeye3.0 Found"},
        {5, 0x42, 15, "Check Camera: Lumeye1.5 Found"},
        {5, 0x40, 0, "Check Camera: Not found"},
    };
    for (const Case& c : cases) {
        play({expect(9, statusPacket(c.status, {c.reg0}))});
        link.camModel = 99;
        // The old text must be gone afterwards: checkCamera overwrites its message, while the
        // region and grid reads append to theirs.
        char message[64] = "old text";
        EXPECT_TRUE(link.checkCamera(message, sizeof message));
        EXPECT_EQ(link.camModel, c.model) << int(c.status) << " " << int(c.reg0);
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(toHex(sent()), "78 FF FF 64 04 0C 00 01 8A");
    }
}

TEST_F(Usb2DynWire, CheckCameraWithoutAnswerKeepsTheModel)
{
    // The header is right but only four of the seven bytes arrive. That counts as no answer, and
    // the known model must survive it.
    play({expect(9, hexBytes("FF FF 64 03"))});
    link.camModel = 20;
    char message[64];
    EXPECT_FALSE(link.checkCamera(message, sizeof message));
    EXPECT_STREQ(message, "Check Camera: No PING Resp.");
    EXPECT_EQ(link.camModel, 20);
}

TEST_F(Usb2DynWire, CheckCameraOnAClosedLinkSaysSo)
{
    play({});
    link.portOpen = false;
    link.camModel = 30;
    char message[64];
    EXPECT_FALSE(link.checkCamera(message, sizeof message));
    EXPECT_STREQ(message, "Check Camera: COM not open");
    EXPECT_EQ(link.camModel, 30);
    EXPECT_TRUE(nothingSent());
}

TEST_F(Usb2DynWire, CheckCameraCutsItsMessageAtTheBufferSize)
{
    play({expect(9, statusPacket(30, {0}))});
    char message[12];
    memset(message, 'z', sizeof message);
    // The size passed is 10 in an array of 12: nine characters and the terminator fit, and the
    // byte behind them must keep its fill.
    EXPECT_TRUE(link.checkCamera(message, 10));
    EXPECT_STREQ(message, "Check Cam");
    EXPECT_EQ(message[10], 'z');
}

// The picture comes in four passes of 4800 bytes, each with 30 rows of 160 pixels, and pass p
// carries rows p, p + 4, p + 8 and so on. Pixel (2, 5) is in pass 1, row 1, at wire byte 4800 +
// 160 + 2 = 4962, and goes to frame byte 245.
TEST_F(Usb2DynWire, CaptureReordersTheInterlacedPassesIntoColumns)
{
    const Bytes wire = pattern(FRAME_SIZE, 7);
    play({expect("78 FF FF 64 02 17 82", wire)});
    static unsigned char frame[FRAME_SIZE];
    ASSERT_TRUE(link.captureImage(frame, nullptr));
    // Pixel (x, y) came as byte x of row y / 4 in pass y % 4.
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            ASSERT_EQ(frame[120 * x + y], wire[4800 * (y % 4) + 160 * (y / 4) + x]) << x << "," << y;
}

// One marked byte in a zero picture checks each place by itself and shows that it is not copied
// twice. Wire byte 160 starts the second row of pass 0, which is picture row 4, so it lands at
// frame byte 4.
TEST_F(Usb2DynWire, CaptureMovesSingleWireBytesToTheirFramePlaces)
{
    struct Case {
        int wireIndex;
        int frameIndex;
    } cases[] = {{0, 0}, {1, 120}, {160, 4}, {4800, 1}, {19199, 19199}};
    for (const Case& c : cases) {
        Bytes wire(FRAME_SIZE, 0);
        wire[size_t(c.wireIndex)] = 0xAB;
        play({expect(7, wire)});
        static unsigned char frame[FRAME_SIZE];
        ASSERT_TRUE(link.captureImage(frame, nullptr));
        for (int i = 0; i < FRAME_SIZE; ++i)
            ASSERT_EQ(frame[i], i == c.frameIndex ? 0xAB : 0) << "wire byte " << c.wireIndex << ", frame " << i;
    }
}

// After at least a second without the last byte the capture fails, and the frame keeps its old
// content. Received data must therefore be held elsewhere until it is complete.
TEST_F(Usb2DynWire, CaptureOneByteShortLeavesTheFrameAlone)
{
    play({expect(7, pattern(FRAME_SIZE - 1, 3))});
    static unsigned char frame[FRAME_SIZE];
    memset(frame, 0x5C, sizeof frame);
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.captureImage(frame, nullptr));
    EXPECT_GE(msSince(start), 1000.0);
    for (int i = 0; i < FRAME_SIZE; ++i)
        ASSERT_EQ(frame[i], 0x5C);
}

// The status reply is 166 bytes long for 160 registers. Only the data may reach dest, so the byte
// behind it must keep its fill.
TEST_F(Usb2DynWire, ReadRegistersCopiesTheDataBytesOfTheReply)
{
    const Bytes regs = pattern(160, 9);
    play({expect(9, statusPacket(0, regs))});
    unsigned char dest[161];
    memset(dest, 0xEE, sizeof dest);
    ASSERT_TRUE(link.readRegisters(0, 160, dest));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 04 0C 00 A0 EB");
    EXPECT_EQ(Bytes(dest, dest + 160), regs);
    EXPECT_EQ(dest[160], 0xEE);
}

// Unlike transfer, which leaves partial bytes in its buffer, a failed register read must not
// change the destination at all.
TEST_F(Usb2DynWire, ReadRegistersWithoutAnswerLeavesTheDestination)
{
    play({expect(9, statusPacket(0, {1, 2}))});  // one register short
    unsigned char dest[3] = {7, 7, 7};
    EXPECT_FALSE(link.readRegisters(0x1D, 3, dest));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 04 0C 1D 03 6B");
    EXPECT_EQ(Bytes(dest, dest + 3), Bytes({7, 7, 7}));
}

// The checksum is formed from the value as sent: 0x1C7 goes out as C7, the sum 23B is cut to 3B,
// and its inverse is C4.
TEST_F(Usb2DynWire, WriteRegisterSendsAddressAndValue)
{
    struct Case {
        int address, value;
        const char* onWire;
    } cases[] = {
        {5, 7, "78 FF FF 64 04 0D 05 07 7E"},
        {0x10, 3, "78 FF FF 64 04 0D 10 03 77"},
        {0xFF, 0x1C7, "78 FF FF 64 04 0D FF C7 C4"},  // the value travels as its low byte
    };
    for (const Case& c : cases) {
        play({expect(9, statusPacket(0))});
        EXPECT_TRUE(link.writeRegister(c.address, c.value));
        EXPECT_EQ(toHex(sent()), c.onWire);
    }
}

// Five of the six status bytes arrive. The command has gone out by then, so false does not mean
// that the register kept its old value.
TEST_F(Usb2DynWire, WriteRegisterFailsWithoutStatusReply)
{
    play({expect(9, hexBytes("FF FF 64 02 00"))});
    EXPECT_FALSE(link.writeRegister(1, 1));
}
