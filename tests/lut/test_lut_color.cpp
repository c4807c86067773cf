// The two colour conversions and the frame decoding.
#include "lut_test_util.h"

#include <gtest/gtest.h>

#include <vector>

struct CellToRgb {
    int y, cr, cb;
    int red, green, blue;
};

TEST(LutColor, CellColours)
{
    const CellToRgb cases[] = {
        {8, 8, 8, 128, 128, 128}, {15, 8, 8, 240, 240, 240}, {0, 8, 8, 0, 0, 0},     {0, 0, 0, 0, 132, 0},
        {8, 15, 0, 255, 92, 0},   {7, 3, 12, 2, 146, 222},   {1, 0, 3, 0, 132, 0},   {2, 0, 6, 0, 132, 0},
        {15, 15, 15, 255, 124, 255}, {0, 15, 15, 153, 0, 193},
    };
    for (const CellToRgb& c : cases) {
        unsigned char r, g, b;
        yCrCbToRgb(c.y, c.cr, c.cb, &r, &g, &b);
        EXPECT_EQ(r, c.red) << c.y << "," << c.cr << "," << c.cb;
        EXPECT_EQ(g, c.green) << c.y << "," << c.cr << "," << c.cb;
        EXPECT_EQ(b, c.blue) << c.y << "," << c.cr << "," << c.cb;
    }
}

// 16 * Y + 0.698 * 48 - 0.336 * 64 is 12 minus a rounding error in double
// precision; held in single precision it is exactly 12.
TEST(LutColor, GreenRoundsThroughSinglePrecision)
{
    for (int y = 0; y < 8; ++y) {
        unsigned char r, g, b;
        yCrCbToRgb(y, 5, 12, &r, &g, &b);
        EXPECT_EQ(g, 16 * y + 12) << "Y " << y;
    }
}

struct RgbToCell {
    int red, green, blue;
    int y, cr, cb;
};

TEST(LutColor, ReadOutValues)
{
    const RgbToCell cases[] = {
        {128, 128, 128, 128, 128, 128},
        {200, 100, 50, 128, 176, 80},
        {0, 0, 0, 0, 128, 128},
        {0, 132, 0, 80, 80, 80},  // negative chroma sums divide toward zero
        {20, 200, 240, 144, 32, 176},
        // Sums that round up past 255 stay at the top step instead of wrapping to 0.
        {255, 255, 255, 240, 128, 128},
        {255, 0, 0, 80, 240, 80},
        {0, 0, 255, 32, 112, 240},
    };
    for (const RgbToCell& c : cases) {
        int y, cr, cb;
        rgbToYCrCb(c.red, c.green, c.blue, &y, &cr, &cb);
        EXPECT_EQ(y, c.y) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(cr, c.cr) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(cb, c.cb) << c.red << "," << c.green << "," << c.blue;
    }
}

TEST(LutColor, FirstCellWithColourWinsAndUnknownColoursFindNone)
{
    EXPECT_EQ(firstCellWithColor(qRgb(0, 132, 0)), lutIndex(0, 0, 0));
    EXPECT_EQ(firstCellWithColor(qRgb(2, 146, 222)), lutIndex(7, 3, 12));
    EXPECT_EQ(firstCellWithColor(qRgb(255, 0, 0)), -1);
    EXPECT_EQ(firstCellWithColor(qRgba(128, 128, 128, 0)), lutIndex(8, 8, 8));
}

TEST(LutColor, UniformFrameDecodesToOneCellAfterTheFirstPixel)
{
    struct Uniform {
        int luma, chroma;
    };
    std::vector<unsigned short> cells(19200);
    for (const Uniform u : {Uniform{0, 0}, Uniform{15, 15}, Uniform{3, 10}, Uniform{9, 8}}) {
        std::vector<unsigned char> frame(19200);
        fillFrame(frame.data(), u.luma, u.chroma);
        decodeFrame(frame.data(), cells.data());
        // The first pixel has no Cb sample before it: neutral 8 stands in.
        EXPECT_EQ(cells[0], lutIndex(u.luma, u.chroma, FIRST_PIXEL_CB));
        for (int i = 1; i < 19200; ++i)
            ASSERT_EQ(cells[i], lutIndex(u.luma, u.chroma, u.chroma)) << "pixel " << i;
    }
}

// Even columns carry Cr, odd ones Cb; each pixel pairs its own sample with
// the other one of the pixel before it in the row-by-row scan, also across
// the end of a row.
TEST(LutColor, ChromaRunsThroughTheScan)
{
    std::vector<unsigned char> frame(19200, 0);
    framePixel(frame.data(), 0, 0) = 0x12;    // Y 1, Cr 2
    framePixel(frame.data(), 1, 0) = 0x35;    // Y 3, Cb 5
    framePixel(frame.data(), 2, 0) = 0x47;    // Y 4, Cr 7
    framePixel(frame.data(), 159, 0) = 0x6B;  // Y 6, Cb 11: last of row 0
    framePixel(frame.data(), 0, 1) = 0x7C;    // Y 7, Cr 12: first of row 1
    std::vector<unsigned short> cells(19200);
    decodeFrame(frame.data(), cells.data());
    EXPECT_EQ(cells[0], lutIndex(1, 2, FIRST_PIXEL_CB));
    EXPECT_EQ(cells[1], lutIndex(3, 2, 5));
    EXPECT_EQ(cells[2], lutIndex(4, 7, 5));
    EXPECT_EQ(cells[3], lutIndex(0, 7, 0));
    EXPECT_EQ(cells[159], lutIndex(6, 0, 11));
    EXPECT_EQ(cells[160], lutIndex(7, 12, 11));
    EXPECT_EQ(cells[161], lutIndex(0, 12, 0));
}
