// RoboBuilder RBC and direct links: six-byte short commands, the reply plan
// and the operations built on them.  Every wire test runs on both links.
#include "link_wire.h"

#include "bus_hal.h"

#include "recorded_progress.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// The one-byte answer that the LUT mode test plays back to the 0x10 command.
const Bytes STAR = {'*'};

// The parameter picks the link class, true for DataLinkRoboBuilder and false for
// DataLinkDirectConn. Both are held by a DataLinkRoboBuilder pointer, so each test body states
// behaviour the two must share.
class ShortWire : public LinkWire, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            link.reset(new DataLinkRoboBuilder);
        else
            link.reset(new DataLinkDirectConn);
        // The fixture keeps ownership and hands over a plain pointer, so the link has to be
        // created first.
        openFor(link.get(), 115200.0f);
    }
    // Runs transfer on a bus packet given as hex text.
    bool send(const char* packet, unsigned char* reply, int replyLength, int timeoutMs = 300)
    {
        // The text goes out as given, last byte included. Several cases depend on that, because
        // the byte in the checksum's place can end up inside the short command.
        Bytes p = hexBytes(packet);
        return link->transfer(p.data(), int(p.size()), reply, replyLength, timeoutMs, nullptr);
    }
    std::unique_ptr<DataLinkRoboBuilder> link;
};

// Builds the expected text of one short command. The last byte is the XOR of the other three, cut
// to seven bits: 0E ^ 8B ^ 00 is 85, which goes out as 05. Arguments must stay within 0 to 255,
// since %02X prints larger values with more digits.
std::string shortCommand(unsigned ins, unsigned p1, unsigned p2)
{
    char text[32];
    snprintf(text, sizeof text, "FF FE %02X %02X %02X %02X", ins, p1, p2, (ins ^ p1 ^ p2) & 0x7F);
    return text;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, ShortWire, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RoboBuilder" : "Direct");
                         });

// The command is found by position: after FF FF the identifier and the length are skipped, and the
// next three bytes become instruction and parameters, whatever the length byte says. So "FF FF 64
// 02 01 98" gives 01 98 00, with the bus checksum 98 as first parameter and a missing byte as
// zero. The leading 78 is optional.
TEST_P(ShortWire, BusPacketsBecomeShortCommands)
{
    struct Case {
        const char* packet;
        const char* onWire;
    } cases[] = {
        {"78 FF FF 64 04 0C 00 01 8A", "FF FE 0C 00 01 0D"},
        {"78 FF FF 64 04 0C 1D 01 6D", "FF FE 0C 1D 01 10"},
        {"78 FF FF 64 02 0F 00 00 00", "FF FE 0F 00 00 0F"},
        {"78 FF FF 64 02 0E 8B", "FF FE 0E 8B 00 05"},
        {"78 FF FF 64 02 15 84", "FF FE 15 84 00 11"},
        {"78 FF FF 64 02 1D 8C", "FF FE 1D 8C 00 11"},
        {"FF FF 64 02 01 98", "FF FE 01 98 00 19"},
        {"FF FF 64 04 02 50 10 98", "FF FE 02 50 10 42"},
        {"FF FF 64 04 16 2F 10 84", "FF FE 16 2F 10 29"},
        {"78 FF FF 64 04 0D 05 07 8A", "FF FE 0D 05 07 0F"},
        {"78 FF FF 64 02 10 89", "FF FE 10 89 00 19"},
        {"00 FF FF 64 02 01", "FF FE 01 00 00 01"},  // past the end counts as zero
    };
    for (const Case& c : cases) {
        play({});
        unsigned char reply[8];
        EXPECT_TRUE(send(c.packet, reply, 0));
        EXPECT_EQ(toHex(sent()), c.onWire) << c.packet;
    }
}

// The three packets hold two FF bytes kept apart, no FF at all, and one FF early with another at
// the very end. None offers a place to start reading, so transfer must return false before it
// writes anything.
TEST_P(ShortWire, PacketWithoutTwoConsecutiveFFIsRefusedUnsent)
{
    const char* packets[] = {"78 FF 00 FF 64 02 01", "64 02 01 98 00 00", "78 FF 64 02 01 FF"};
    for (const char* packet : packets) {
        play({});
        unsigned char reply[8];
        EXPECT_FALSE(send(packet, reply, 0)) << packet;
        EXPECT_TRUE(nothingSent()) << packet;
    }
}

TEST_P(ShortWire, ClosedLinkSendsNothing)
{
    play({});
    // Clearing the flag by hand leaves the peer running, so the refusal has to come from portOpen
    // and not from a failed write.
    link->portOpen = false;
    unsigned char reply[16];
    EXPECT_FALSE(send("FF FF 64 02 01 98", reply, 6));
    EXPECT_TRUE(nothingSent());
}

// The caller's reply length is that of a bus status reply, which has six bytes around its data,
// while the wire carries less. Length 1 means one bare byte at offset 0. Length 6 means two bytes
// at offset 5. A greater length means length minus 6 data bytes at offset 5, so 22 asks for 16.
TEST_P(ShortWire, ReplyPlanPlacesTheDataBytes)
{
    struct Case {
        int replyLength;
        Bytes answer;
        int offset;
    } cases[] = {
        {1, {'*'}, 0},
        {6, {0x00, 0x01}, 5},
        {7, {0x42}, 5},
        {22, pattern(16, 5), 5},
    };
    for (const Case& c : cases) {
        play({expect(6, c.answer)});
        unsigned char reply[64];
        // The fill value shows which bytes stay untouched: the ones directly before and after the
        // data must still be 0xEE, so offset and count are both checked.
        memset(reply, 0xEE, sizeof reply);
        EXPECT_TRUE(send("FF FF 64 02 01 98", reply, c.replyLength)) << c.replyLength;
        EXPECT_EQ(Bytes(reply + c.offset, reply + c.offset + c.answer.size()), c.answer) << c.replyLength;
        EXPECT_EQ(reply[c.offset + c.answer.size()], 0xEE);
        if (c.offset > 0) {
            EXPECT_EQ(reply[c.offset - 1], 0xEE);
        }
    }
}

// The time-out passed is five seconds and the peer stays silent. Finishing within one second shows
// that a reply length of 0 does not wait it out.
TEST_P(ShortWire, NoReplyExpectedReturnsAfterOneRead)
{
    play({});
    unsigned char reply[8];
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_TRUE(send("78 FF FF 64 02 0E 8B", reply, 0, 5000));
    EXPECT_LT(elapsedMs(&start), 1000.0);
}

// The reply buffer is exactly offset + N + 6 bytes on the heap, so an
// overrun shows under AddressSanitizer; the answer is far longer.
TEST_P(ShortWire, OverLongAnswerStoresAtMostSixBytesMore)
{
    play({expect(6, pattern(40, 6))});
    const int replyLength = 7;  // N = 1 at offset 5
    std::unique_ptr<unsigned char[]> reply(new unsigned char[5 + 1 + 6]);
    memset(reply.get(), 0xEE, 12);
    EXPECT_TRUE(send("78 FF FF 64 04 0C 00 01 8A", reply.get(), replyLength));
    const Bytes answer = pattern(40, 6);
    // Only the planned byte and the five before it are compared. Up to six further bytes may be
    // stored behind it, so their content is left open.
    EXPECT_EQ(reply[5], answer[0]);
    EXPECT_EQ(toHex(Bytes(reply.get(), reply.get() + 5)), "EE EE EE EE EE");
}

// A reply length of 6 needs two bytes and only one comes. The call fails, yet that byte is already
// at offset 5, so callers must go by the return value and not by the buffer.
TEST_P(ShortWire, ShortAnswerFailsAfterTheTimeOut)
{
    play({expect(6, {1})});
    unsigned char reply[32];
    EXPECT_FALSE(send("FF FF 64 02 01 98", reply, 6, 150));
    EXPECT_EQ(reply[5], 1);
}

// Register 0 is asked first, and 0x42 there settles the model as 20 without a second probe.
// Otherwise register 29 (1D on the wire) decides: 0xA2 gives model 30, anything else in the table
// gives 0. The last row shows that 0x42 counts in register 0 but not in register 29. An answered
// probe returns true even when no camera is recognised.
TEST_P(ShortWire, CheckCameraProbesRegisterZeroThenRegister29)
{
    const std::string first = "FF FE 0C 00 01 0D";
    const std::string second = "FF FE 0C 1D 01 10";
    struct Case {
        uint8_t reg0, reg29;
        int model;
        const char* message;
        bool secondProbe;
    } cases[] = {
        {0x42, 0, 20, "Check Camera: Lumeye2 Found", false},
        {0x40, 0xA2, 30, "Check Camera: Lumeye3.0 Found", true},
        {0x40, 0xA1, 0, "Check Camera: Not found", true},
        {0x00, 0x42, 0, "Check Camera: Not found", true},
    };
    for (const Case& c : cases) {
        play({expect(6, {c.reg0}), expect(6, {c.reg29})});
        // 99 is none of the expected models, so a result of 0 proves that the field was written.
        link->camModel = 99;
        char message[64];
        EXPECT_TRUE(link->checkCamera(message, sizeof message));
        EXPECT_EQ(link->camModel, c.model);
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(toHex(sent()), c.secondProbe ? first + " " + second : first);
    }
}

TEST_P(ShortWire, CheckCameraWithoutAnswerKeepsTheModel)
{
    // The first round leaves the first probe unanswered, the second answers it with 0x40 and
    // leaves the register 29 probe silent. Both must end in the same message with the old model
    // kept.
    for (int answered = 0; answered < 2; ++answered) {
        std::vector<PeerStep> steps;
        if (answered)
            steps.push_back(expect(6, {0x40}));
        play(steps);
        link->camModel = 15;
        char message[64];
        EXPECT_FALSE(link->checkCamera(message, sizeof message));
        EXPECT_STREQ(message, "Check Camera: No PING Resp.");
        EXPECT_EQ(link->camModel, 15);
    }
    play({});
    link->portOpen = false;
    char message[64];
    EXPECT_FALSE(link->checkCamera(message, sizeof message));
    EXPECT_STREQ(message, "Check Camera: COM not open");
}

TEST_P(ShortWire, CaptureStoresBandsFromOffsetFiveWithProgressPerBand)
{
    const Bytes image = pattern(FRAME_SIZE, 31);
    play({expect("FF FE 0F 00 00 0F", image)});
    RecordedProgress progress;
    static unsigned char frame[FRAME_SIZE];
    ASSERT_TRUE(link->captureImage(frame, &progress));
    const std::vector<int>& values = progress.values;
    EXPECT_EQ(toHex(sent()), "FF FE 0F 00 00 0F");
    EXPECT_EQ(frame[120 * 4], image[480]);
    EXPECT_EQ(frame[FRAME_SIZE - 1], image[FRAME_SIZE - 1]);
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            ASSERT_EQ(frame[120 * x + y], image[480 * (x / 4) + 4 * y + x % 4]) << x << "," << y;
    // The band stage ends the run of values: 0, 2, 5, 7, ..., 97.
    ASSERT_GE(values.size(), 40u);
    std::vector<int> bands(values.end() - 40, values.end());
    EXPECT_EQ(bands[0], 0);
    EXPECT_EQ(bands[1], 2);
    EXPECT_EQ(bands[2], 5);
    EXPECT_EQ(bands[39], 97);
}

TEST_P(ShortWire, CaptureWithoutProgressStillFillsTheFrame)
{
    const Bytes image = pattern(FRAME_SIZE, 32);
    play({expect(6, image)});
    static unsigned char frame[FRAME_SIZE];
    ASSERT_TRUE(link->captureImage(frame, nullptr));
    EXPECT_EQ(frame[1], image[4]);
}

TEST_P(ShortWire, RegistersTravelAsShortCommands)
{
    play({expect(6, {0, 0})});
    EXPECT_TRUE(link->writeRegister(5, 7));
    EXPECT_EQ(toHex(sent()), "FF FE 0D 05 07 0F");

    // 160 registers are asked for in one command, with the count as second parameter. The data
    // must reach dest from its first byte, without the offset of 5 that transfer leaves in its own
    // buffer.
    const Bytes regs = pattern(160, 33);
    play({expect(6, regs)});
    unsigned char dest[160];
    ASSERT_TRUE(link->readRegisters(0, 160, dest));
    EXPECT_EQ(toHex(sent()), shortCommand(0x0C, 0, 160));
    EXPECT_EQ(Bytes(dest, dest + 160), regs);
}

TEST_P(ShortWire, LutModeGoesAsShortCommandThenBytesPassUnchanged)
{
    play({expect(6, STAR), expect(1, {1}), expect(3, {1})});
    RecordedProgress progress;
    progress.stop();
    const Bytes lut(LUT_SIZE, 0);
    EXPECT_TRUE(link->writeLut(lut.data(), &progress));
    EXPECT_EQ(toHex(sent()), "FF FE 10 89 00 19 65 41 80 00 78");
}

// The sequence is a trigger without reply, a poll answered by two zero bytes, then fifteen reads
// of 16 bytes. The first parameter of a read is the byte address 16 * k, from 16 to 240. Block 0
// is never asked for, so entry 0 must keep its fill.
TEST_P(ShortWire, RegionsReadBlocksSixteenToTwoHundredForty)
{
    std::vector<PeerStep> steps = {expect("FF FE 0E 8B 00 05"), expect(6, {0, 0})};
    for (int k = 1; k < 16; ++k)
        steps.push_back(expect(6, pattern(16, unsigned(40 + k))));
    play(steps);
    RegionTable table;
    memset(&table, 0xEE, sizeof table);
    char message[64] = "msg:";
    ASSERT_TRUE(link->readRegions(&table, message, sizeof message));
    EXPECT_STREQ(message, "msg:");
    std::string expected = "FF FE 0E 8B 00 05 FF FE 01 98 00 19";
    for (int k = 1; k < 16; ++k)
        expected += " " + shortCommand(0x02, unsigned(16 * k), 0x10);
    EXPECT_EQ(toHex(sent()), expected);
    const Bytes last = pattern(16, 55);
    EXPECT_EQ(table.entry[15].tag, last[0]);
    // The pixel count comes low byte first, from bytes 2 and 3 of the block.
    EXPECT_EQ(table.entry[15].pixelCount, last[2] | (last[3] << 8));
    EXPECT_EQ(table.entry[15].minY, last[15]);
    const unsigned char* entry0 = reinterpret_cast<const unsigned char*>(&table.entry[0]);
    EXPECT_EQ(Bytes(entry0, entry0 + 16), Bytes(16, 0xEE));
}

TEST_P(ShortWire, RegionFailuresAppendThisLinksTexts)
{
    // A block read that is not answered within 100 ms.
    play({expect(6), expect(6, {0, 0}), expect(6, pattern(16, 1)), expect(6, Bytes(15, 0))});
    RegionTable table;
    char message[64] = "msg:";
    EXPECT_FALSE(link->readRegions(&table, message, sizeof message));
    EXPECT_STREQ(message, "msg:, error reading Capt. data");
    // Block 1 was complete before block 2 came one byte short, and it stays stored. A false return
    // can therefore leave the table partly filled.
    EXPECT_EQ(table.entry[1].tag, pattern(16, 1)[0]);

    // The trigger on a closed link.
    play({});
    link->portOpen = false;
    char closed[24] = "msg:";
    EXPECT_FALSE(link->readRegions(&table, closed, sizeof closed));
    EXPECT_STREQ(closed, "msg:, error in capture");
}

// Both poll bytes must be zero before the blocks are read, so the answer 0, 1 keeps the poll
// repeating until time runs out.
TEST_P(ShortWire, NotReadyWithinASecondIsATimeOut)
{
    // The poll is answered, but one byte is never zero.
    std::vector<PeerStep> steps = {expect(6)};
    for (int i = 0; i < 100; ++i)
        steps.push_back(expect(6, {0, 1}));
    play(steps);
    RegionTable table;
    // Sixteen bytes hold fifteen characters and the terminator. The appended text has to respect
    // what "msg:" already uses.
    char message[16] = "msg:";
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link->readRegions(&table, message, sizeof message));
    EXPECT_GE(elapsedMs(&start), 1100.0);
    EXPECT_STREQ(message, "msg:, timeout i") << "cut at the buffer size";
}

// Both operations share one sequence and differ in trigger and size: 48 blocks make 768 cells, 20
// blocks make 320. Unlike the region reads, the first parameter here is the block number and not a
// byte address.
TEST_P(ShortWire, GridAndGvgReadTheirBlocks)
{
    struct Case {
        const char* trigger;
        int blocks;
    } cases[] = {{"FF FE 15 84 00 11", 48}, {"FF FE 1D 8C 00 11", 20}};
    for (const Case& c : cases) {
        const Bytes data = pattern(size_t(16 * c.blocks), unsigned(c.blocks + 100));
        std::vector<PeerStep> steps = {expect(6), expect(6, {0, 0})};
        for (int b = 0; b < c.blocks; ++b)
            steps.push_back(expect(6, Bytes(data.begin() + 16 * b, data.begin() + 16 * b + 16)));
        play(steps);
        GridResult grid;
        GvgResult gvg;
        char message[4] = " ";
        bool ok = c.blocks == 48 ? link->readGriding(&grid, message, sizeof message)
                                 : link->readGVG(&gvg, message, sizeof message);
        ASSERT_TRUE(ok);
        EXPECT_STREQ(message, " ");
        const uint8_t* result = c.blocks == 48 ? grid.cell : gvg.cell;
        EXPECT_EQ(Bytes(result, result + 16 * c.blocks), data);
        std::string expected = std::string(c.trigger) + " FF FE 01 98 00 19";
        for (int b = 0; b < c.blocks; ++b)
            expected += " " + shortCommand(0x16, unsigned(b), 0x10);
        EXPECT_EQ(toHex(sent()), expected);
    }
}

TEST(ShortOpen, RoboBuilderSendsTheForwardCommandAndDirectNothing)
{
    PtyPeer peer(TEST_PORT);
    peer.start();
    DataLinkRoboBuilder rbc;
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_TRUE(rbc.openPort(TEST_PORT));
    // Opening this link takes at least 200 ms, which callers have to allow for.
    EXPECT_GE(elapsedMs(&start), 200.0);
    ASSERT_TRUE(peer.waitReceived(17, 1000));
    EXPECT_EQ(toHex(peer.received()), "FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00");

    DataLinkDirectConn direct;
    EXPECT_TRUE(direct.openPort(TEST_PORT));
    EXPECT_TRUE(direct.portOpen);
    // Gives stray bytes time to arrive. The peer's record still holds the 17 bytes of the first
    // open, so an unchanged count means the direct link sent nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.received().size(), 17u);
    direct.closePort();

    // A failed open must leave portOpen false, even on an object whose earlier open succeeded.
    EXPECT_FALSE(rbc.openPort(TEST_PORT + 1));
    EXPECT_FALSE(rbc.portOpen);
}

// The one ten-second time-out of the short-command capture.
TEST(ShortCapture, OneByteShortFailsAfterTenSecondsLeavingTheFrame)
{
    PtyPeer peer(TEST_PORT);
    peer.start({expect(6, pattern(FRAME_SIZE - 1, 34))});
    DataLinkDirectConn link;
    ASSERT_TRUE(link.openPort(TEST_PORT));
    static unsigned char frame[FRAME_SIZE];
    // The fill must survive although all but one byte arrive, so the data may not be written to
    // the caller's frame before the capture is complete.
    memset(frame, 0x3C, sizeof frame);
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.captureImage(frame, nullptr));
    EXPECT_GE(elapsedMs(&start), 10000.0);
    for (int i = 0; i < FRAME_SIZE; ++i)
        ASSERT_EQ(frame[i], 0x3C);
    link.closePort();
}
