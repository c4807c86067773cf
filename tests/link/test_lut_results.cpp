// USB2Dynamixel link: the LUT transfer mode and the processing results.
#include "link_wire.h"

#include "bus_hal.h"
#include "bus_hal_clock.h"
#include "recorded_progress.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

const Bytes ACK = {0x2E};
const Bytes STAR = {'*'};
const Bytes READY = hexBytes("FF FF 64 02 00 99");

class LutWire : public LinkWire {
protected:
    void SetUp() override
    {
        openFor(&link, 1000000.0f);
    }
    DataLinkUSB2Dyn link;
    RecordedProgress progress;
};

// What writeLut sends for the whole table, in order.
Bytes writeSequence(const Bytes& lut)
{
    Bytes s = hexBytes("78 FF FF 64 02 10 89 65 41 80 00");
    for (int b = 0; b < 64; ++b) {
        for (int w = 0; w < 32; ++w) {
            int i = 32 * b + w;
            s.insert(s.end(), {'w', lut[size_t(2 * i)], lut[size_t(2 * i + 1)]});
        }
        int a = 0x80 + 32 * b;
        s.insert(s.end(), {'A', uint8_t(a & 0xFF), uint8_t(a >> 8), 'm'});
    }
    s.push_back('x');
    return s;
}

// A peer that acknowledges a whole LUT write.
std::vector<PeerStep> ackWholeWrite()
{
    std::vector<PeerStep> steps = {expect(7, STAR), expect(1, ACK), expect(3, ACK)};
    for (int b = 0; b < 64; ++b) {
        for (int w = 0; w < 32; ++w)
            steps.push_back(expect(3, ACK));
        steps.push_back(expect(3, ACK));
        steps.push_back(expect(1, ACK));
    }
    return steps;
}

}  // namespace

TEST_F(LutWire, WriteSendsEveryWordWithAddressAndMarkPerBlock)
{
    const Bytes lut = pattern(LUT_SIZE, 11);
    play(ackWholeWrite());
    ASSERT_TRUE(link.writeLut(lut.data(), &progress));
    const Bytes wire = sent();
    EXPECT_EQ(wire, writeSequence(lut));
    // Address bytes after block 0 and after block 63.
    const size_t block = 32 * 3 + 4;
    EXPECT_EQ(toHex(Bytes(wire.begin() + 11 + 96, wire.begin() + 11 + block)), "41 80 00 6D");
    EXPECT_EQ(toHex(Bytes(wire.end() - 5, wire.end())), "41 60 08 6D 78");
}

TEST_F(LutWire, CancelBeforeTheFirstBlockEndsCleanly)
{
    const Bytes lut = pattern(LUT_SIZE, 12);
    play({expect(7, STAR), expect(1, ACK), expect(3, ACK)});
    progress.stop();
    EXPECT_TRUE(link.writeLut(lut.data(), &progress));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89 65 41 80 00 78");

    play({expect(7, STAR), expect(3, ACK)});
    unsigned char back[LUT_SIZE] = {0};
    EXPECT_TRUE(link.readLut(back, &progress));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89 41 80 00 78 78 78");
}

TEST_F(LutWire, CancelBetweenBlocksStopsAfterTheBlockInHand)
{
    const Bytes lut = pattern(LUT_SIZE, 13);
    play(ackWholeWrite());
    progress.stopAt(50);  // shown before block 32 (100 * 32 / 63)
    EXPECT_TRUE(link.writeLut(lut.data(), &progress));
    Bytes expected = writeSequence(lut);
    expected.resize(11 + 32 * 100);
    expected.push_back('x');
    EXPECT_EQ(sent(), expected);
}

TEST_F(LutWire, WrongLutModeAnswerSendsNothingMore)
{
    play({expect(7, {'?'})});
    const Bytes lut(LUT_SIZE, 0);
    EXPECT_FALSE(link.writeLut(lut.data(), &progress));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89");

    play({expect(7, {'#'})});
    unsigned char back[LUT_SIZE];
    EXPECT_FALSE(link.readLut(back, &progress));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89");
}

TEST_F(LutWire, MissingAcknowledgementAbandonsTheWriteWithoutX)
{
    // Block 0 word 0 is acknowledged, word 1 is not.
    play({expect(7, STAR), expect(1, ACK), expect(3, ACK), expect(3, ACK)});
    const Bytes lut = pattern(LUT_SIZE, 14);
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.writeLut(lut.data(), &progress));
    EXPECT_GE(elapsedMs(&start), 1000.0);
    Bytes expected = writeSequence(lut);
    expected.resize(11 + 6);
    EXPECT_EQ(sent(), expected);
}

TEST_F(LutWire, ReadTakesEachWordHighByteFirst)
{
    const Bytes table = pattern(LUT_SIZE, 15);
    std::vector<PeerStep> steps = {expect(7, STAR), expect(3, ACK)};
    for (int i = 0; i < LUT_SIZE / 2; ++i)
        steps.push_back(expect(1, {table[size_t(2 * i + 1)], table[size_t(2 * i)]}));
    play(steps);
    unsigned char back[LUT_SIZE] = {0};
    ASSERT_TRUE(link.readLut(back, &progress));
    EXPECT_EQ(Bytes(back, back + LUT_SIZE), table);
    const Bytes wire = sent();
    Bytes expected = hexBytes("78 FF FF 64 02 10 89 41 80 00");
    expected.insert(expected.end(), LUT_SIZE / 2, 'R');
    expected.insert(expected.end(), 3, 'x');
    EXPECT_EQ(wire, expected);
}

TEST_F(LutWire, ReadMissingWordFailsKeepingTheWordsBefore)
{
    std::vector<PeerStep> steps = {expect(7, STAR), expect(3, ACK), expect(1, {0x22, 0x11}), expect(1, {0x33})};
    play(steps);
    unsigned char back[LUT_SIZE];
    memset(back, 0xEE, sizeof back);
    EXPECT_FALSE(link.readLut(back, &progress));
    EXPECT_EQ(toHex(Bytes(back, back + 4)), "11 22 EE EE");
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89 41 80 00 52 52");
}

namespace {

// The clock of a machine so busy that the link's thread gets a processor
// only every 400 ms: each look at the stopwatch comes that much later.  The
// clock also runs three times fast, so that one such pause passes the
// link's 1000 ms limit.
const int BUSY_PAUSE_MS = 400;

BusCounter busyMachineClock()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(BUSY_PAUSE_MS));
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return BusCounter(3 * std::chrono::duration<double>(now).count() * double(bus_hal_counter_frequency()));
}

}  // namespace

// An answer that arrived counts, however late the link looked: here the
// acknowledgement of the address and the first word come 600 ms after
// their command, while the link, busy elsewhere, first looks at its
// stopwatch again 800 ms after it, when its clock says the limit has
// passed.  The second word never comes: that read fails.
TEST_F(LutWire, AnswersThatArrivedCountHoweverLateTheLinkLooks)
{
    play({expect(7, STAR), expect(3, ACK, 3 * BUSY_PAUSE_MS / 2), expect(1, {0x22, 0x11}, 3 * BUSY_PAUSE_MS / 2)});
    unsigned char back[LUT_SIZE];
    memset(back, 0xEE, sizeof back);
    bus_hal_set_counter_source(busyMachineClock);
    const bool read = link.readLut(back, &progress);
    bus_hal_set_counter_source(nullptr);
    EXPECT_FALSE(read);
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 10 89 41 80 00 52 52");
    EXPECT_EQ(toHex(Bytes(back, back + 4)), "11 22 EE EE");
}

TEST_F(LutWire, RegionsAreReadFromEntryOneOnAndListedInTheMessage)
{
    Bytes record = hexBytes("01 03 2C 01 00 00 00 00 00 00 00 00 5A 3C 46 28");
    std::vector<PeerStep> steps = {expect("78 FF FF 64 02 0E 8B"), expect(6, READY)};
    for (int k = 1; k < 16; ++k) {
        Bytes r = k == 1 ? record : pattern(16, unsigned(k));
        steps.push_back(expect(8, statusPacket(0, r)));
    }
    play(steps);
    RegionTable table;
    memset(&table, 0xEE, sizeof table);
    char message[1024] = "msg:";
    ASSERT_TRUE(link.readRegions(&table, message, sizeof message));

    const Bytes wire = sent();
    ASSERT_EQ(wire.size(), 7u + 6u + 15u * 8u);
    EXPECT_EQ(toHex(Bytes(wire.begin() + 7, wire.begin() + 13)), "FF FF 64 02 01 98");
    EXPECT_EQ(toHex(Bytes(wire.begin() + 13, wire.begin() + 21)), "FF FF 64 04 02 10 10 75");
    EXPECT_EQ(toHex(Bytes(wire.end() - 8, wire.end())), "FF FF 64 04 02 F0 10 95");

    const std::string text = message;
    EXPECT_EQ(text.substr(0, 41), "msg:   f:1,c:3,n:300,(60,40)-(90,70)\r\n   ");
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 15u);
    EXPECT_EQ(table.entry[1].pixelCount, 300);
    EXPECT_EQ(table.entry[1].minX, 60);
    EXPECT_EQ(table.entry[1].maxY, 70);
    const Bytes last = pattern(16, 15);
    EXPECT_EQ(table.entry[15].tag, last[0]);
    EXPECT_EQ(table.entry[15].minY, last[15]);
    const unsigned char* entry0 = reinterpret_cast<const unsigned char*>(&table.entry[0]);
    EXPECT_EQ(Bytes(entry0, entry0 + 16), Bytes(16, 0xEE)) << "entry 0 is never written";
}

TEST_F(LutWire, RegionPollsThatFailAppendTheirReplyBytes)
{
    std::vector<PeerStep> steps = {expect(7), expect(6, hexBytes("FF FF 64 02 01 98")), expect(6, READY)};
    for (int k = 1; k < 16; ++k)
        steps.push_back(expect(8, statusPacket(0, Bytes(16, 0))));
    play(steps);
    RegionTable table;
    char message[1024] = "msg:";
    ASSERT_TRUE(link.readRegions(&table, message, sizeof message));
    EXPECT_EQ(std::string(message).substr(0, 47), "msg:  255,255,100,2,1,152   f:0,c:0,n:0,(0,0)-(");
}

TEST_F(LutWire, RegionsNeverReadyFailWithThePollLinesCutAtTheBufferSize)
{
    play({expect(7)});  // no poll is ever answered
    RegionTable table;
    std::vector<char> message(40, 'z');
    strcpy(message.data(), "msg:");
    BusCounter start;
    bus_hal_start(&start);
    EXPECT_FALSE(link.readRegions(&table, message.data(), 30));
    EXPECT_GE(elapsedMs(&start), 1100.0);
    EXPECT_STREQ(message.data(), "msg:  0,0,0,0,0,0  0,0,0,0,0,");
    EXPECT_EQ(message[30], 'z');
}

TEST_F(LutWire, RegionTriggerOnAClosedLinkReportsInvokeError)
{
    play({});
    link.portOpen = false;
    RegionTable table;
    char message[64] = "msg:";
    EXPECT_FALSE(link.readRegions(&table, message, sizeof message));
    EXPECT_STREQ(message, "invoke err");
}

TEST_F(LutWire, GridAndGvgReadTheirBlocksInOrder)
{
    struct Case {
        const char* trigger;
        int blocks;
    } cases[] = {{"78 FF FF 64 02 15 84", 48}, {"78 FF FF 64 02 1D 7C", 20}};
    for (const Case& c : cases) {
        const Bytes data = pattern(size_t(16 * c.blocks), unsigned(c.blocks));
        std::vector<PeerStep> steps = {expect(7), expect(6, READY)};
        for (int b = 0; b < c.blocks; ++b)
            steps.push_back(expect(8, statusPacket(0, Bytes(data.begin() + 16 * b, data.begin() + 16 * b + 16))));
        play(steps);
        GridResult grid;
        GvgResult gvg;
        char message[8] = " ";
        bool ok = c.blocks == 48 ? link.readGriding(&grid, message, sizeof message)
                                 : link.readGVG(&gvg, message, sizeof message);
        ASSERT_TRUE(ok) << c.trigger;
        const uint8_t* result = c.blocks == 48 ? grid.cell : gvg.cell;
        EXPECT_EQ(Bytes(result, result + 16 * c.blocks), data);
        EXPECT_STREQ(message, " ");
        const Bytes wire = sent();
        ASSERT_EQ(wire.size(), size_t(7 + 6 + 8 * c.blocks));
        EXPECT_EQ(toHex(Bytes(wire.begin(), wire.begin() + 7)), c.trigger);
        EXPECT_EQ(toHex(Bytes(wire.begin() + 13, wire.begin() + 21)), "FF FF 64 04 16 00 10 71");
        char lastBlock[32];
        unsigned last = unsigned(c.blocks - 1);
        snprintf(lastBlock, sizeof lastBlock, "FF FF 64 04 16 %02X 10 %02X", last, (~(0x64 + 4 + 0x16 + last + 0x10)) & 0xFF);
        EXPECT_EQ(toHex(Bytes(wire.end() - 8, wire.end())), lastBlock);
    }
}

TEST_F(LutWire, GridFailsWhenTheCameraIsReadyOnlyAfterOneAndAHalfSeconds)
{
    play({expect(7), expect(6, READY, 1200)});
    GridResult grid;
    char message[8] = " ";
    EXPECT_FALSE(link.readGriding(&grid, message, sizeof message));
    EXPECT_STREQ(message, " ");
}
