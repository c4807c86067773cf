// The byte-wise LUT transfer mode, driven the way the LUT transfer drives it.
#include "tool_end.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char* LUT_MODE = "78 FF FF 64 02 10 89";

Bytes randomLut(unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes lut(4096);
    for (uint8_t& b : lut)
        b = uint8_t(gen() % 8);
    return lut;
}

// The whole write: 'e', 'A' 80 00, then per block 32 'w' words, 'A' and 'm'.
// Every command is answered by one byte, so the answers are counted.
Bytes writeSequence(const Bytes& lut, size_t* acks)
{
    Bytes out = {'e', 'A', 0x80, 0x00};
    *acks = 2;
    for (int block = 0; block < 64; ++block) {
        for (int word = 0; word < 32; ++word) {
            int i = 32 * block + word;
            out.insert(out.end(), {'w', lut[size_t(2 * i)], lut[size_t(2 * i + 1)]});
        }
        int a = 0x80 + 32 * block;
        out.insert(out.end(), {'A', uint8_t(a & 0xFF), uint8_t(a >> 8), 'm'});
        *acks += 34;
    }
    out.push_back('x');
    return out;
}

// The whole read: 'A' 80 00, 2048 times 'R', three 'x'.  The first byte of
// each answer is LUT byte 2i + 1, the second byte 2i.
Bytes readBack(ToolEnd& tool)
{
    Bytes request = {'A', 0x80, 0x00};
    request.insert(request.end(), 2048, 'R');
    request.insert(request.end(), 3, 'x');
    Bytes answer = tool.ask(request, 1 + 4096, 5000);
    Bytes lut(4096);
    for (size_t i = 0; i < 2048 && 1 + 2 * i + 1 < answer.size(); ++i) {
        lut[2 * i + 1] = answer[1 + 2 * i];
        lut[2 * i] = answer[1 + 2 * i + 1];
    }
    return lut;
}

}  // namespace

TEST(LutMode, WriteThenReadRoundTripsByteForByte)
{
    CamRig rig;
    Bytes lut = randomLut(3);
    ASSERT_EQ(hexText(rig.tool.ask(hex(LUT_MODE), 1)), "2A");  // '*'
    size_t acks = 0;
    Bytes sequence = writeSequence(lut, &acks);
    EXPECT_EQ(rig.tool.ask(sequence, acks, 5000).size(), acks);
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);
    EXPECT_FALSE(rig.sim.inLutMode());
    EXPECT_EQ(rig.sim.lut(), lut);

    ASSERT_EQ(hexText(rig.tool.ask(hex(LUT_MODE), 1)), "2A");
    EXPECT_EQ(readBack(rig.tool), lut);
    EXPECT_FALSE(rig.sim.inLutMode());
}

TEST(LutMode, ReadAnswersTheSecondByteOfAWordFirst)
{
    CamRig rig;
    Bytes lut(4096, 0);
    lut[0] = 0x11;
    lut[1] = 0x22;
    lut[4094] = 0x33;
    lut[4095] = 0x44;
    rig.sim.setLut(lut);
    ASSERT_EQ(rig.tool.ask(hex(LUT_MODE), 1).size(), 1u);
    EXPECT_EQ(hexText(rig.tool.ask({'A', 0x80, 0x00, 'R'}, 3)).substr(3), "22 11");
    // Word 2047 sits at address 0x87F.
    EXPECT_EQ(hexText(rig.tool.ask({'A', 0x7F, 0x08, 'R'}, 3)).substr(3), "44 33");
}

// Cancelling before the first block: the writer sends 'e', 'A' 80 00 and a
// single 'x'; the reader 'A' 80 00 and three 'x'.  The camera is back to
// packets afterwards.
TEST(LutMode, CancelledTransfersLeaveTheModeCleanly)
{
    CamRig rig;
    ASSERT_EQ(rig.tool.ask(hex(LUT_MODE), 1).size(), 1u);
    EXPECT_EQ(rig.tool.ask({'e', 'A', 0x80, 0x00, 'x'}, 2).size(), 2u);
    EXPECT_EQ(hexText(rig.tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7)), "FF FF 64 03 14 42 42");

    ASSERT_EQ(rig.tool.ask(hex(LUT_MODE), 1).size(), 1u);
    EXPECT_EQ(rig.tool.ask({'A', 0x80, 0x00, 'x', 'x', 'x'}, 1).size(), 1u);
    EXPECT_EQ(hexText(rig.tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7)), "FF FF 64 03 14 42 42");
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);
    EXPECT_EQ(rig.sim.lut(), Bytes(4096, 0));
}

// A transfer abandoned half-way sends no 'x'; the next packet's lead byte
// (the same value) ends the mode and the packet itself is answered, in the
// strict bus framing too.  A packet without lead byte ends it as well.
TEST(LutMode, AbandonedTransferEndsWithTheNextPacket)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.framing = CamFraming::Bus;
    CamRig rig(options);
    ASSERT_EQ(rig.tool.ask(hex(LUT_MODE), 1).size(), 1u);
    ASSERT_EQ(rig.tool.ask({'e', 'A', 0x80, 0x00, 'w', 1, 2}, 3).size(), 3u);
    EXPECT_EQ(hexText(rig.tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7)), "FF FF 64 03 14 42 42");
    EXPECT_FALSE(rig.sim.inLutMode());

    ASSERT_EQ(rig.tool.ask(hex(LUT_MODE), 1).size(), 1u);
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)), "FF FF 64 02 00 99");
    EXPECT_FALSE(rig.sim.inLutMode());
    EXPECT_EQ(rig.sim.lut()[0], 1);
    EXPECT_EQ(rig.sim.lut()[1], 2);
}

// After each block the writer names the block's own start address again
// (60 08 after block 63) and sends 'm'; the words of the next block follow
// on from where the last one ended.
TEST(LutMode, BlockAddressAndCommitDoNotMoveTheCounterBack)
{
    CamRig rig;
    ASSERT_EQ(rig.tool.ask(hex("FF FE 10 89 00 19"), 1).size(), 1u);  // through a short command
    Bytes sequence = {'e', 'A', 0x60, 0x08, 'w', 1, 2, 'w', 3, 4, 'A', 0x60, 0x08, 'm', 'w', 5, 6, 'x'};
    EXPECT_EQ(rig.tool.ask(sequence, 7).size(), 7u);
    Bytes lut = rig.sim.lut();
    EXPECT_EQ(hexText(Bytes(lut.begin() + 4032, lut.begin() + 4038)), "01 02 03 04 05 06");
}

// Words outside the table are acknowledged but change nothing, and read
// as zero.
TEST(LutMode, AddressPastTheTableHoldsNothing)
{
    CamRig rig;
    ASSERT_EQ(rig.tool.ask(hex("78 FF FF 64 02 10 89"), 1).size(), 1u);
    EXPECT_EQ(rig.tool.ask({'A', 0x80, 0x08, 'w', 9, 9, 'm'}, 3).size(), 3u);
    EXPECT_EQ(hexText(rig.tool.ask({'A', 0x80, 0x08, 'R', 'A', 0x00, 0x00, 'R'}, 6)), "41 00 00 41 00 00");
    EXPECT_EQ(rig.sim.lut(), Bytes(4096, 0));
}
