// Result shapes drawn over a frame image: positions and colours.
#include "lutmodel.h"
#include "resultdrawing.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ResultDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        image = QImage(160, 120, QImage::Format_ARGB32);
        image.fill(Qt::black);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    QRgb classRgb(int colorClass) const { return model.classColor(colorClass).rgb() & 0xFFFFFF; }

    LutModel model;
    QImage image;
};

const QRgb BLACK = 0x000000;

}  // namespace

TEST_F(ResultDrawing, RegionOutlineSpansMinToMaxMinusOne)
{
    RegionTable table;
    memset(&table, 0, sizeof table);
    RegionRecord& r = table.entry[1];
    r.tag = 1;
    r.color = 1;
    r.minX = 10;
    r.maxX = 20;
    r.minY = 30;
    r.maxY = 40;
    RegionRecord& untagged = table.entry[2];
    untagged.color = 2;
    untagged.minX = 50;
    untagged.maxX = 60;
    untagged.minY = 50;
    untagged.maxY = 60;
    // Entry 0 is no region, whatever it holds.
    table.entry[0] = r;
    table.entry[0].minX = 100;
    table.entry[0].maxX = 110;
    drawRegions(image, table, model);

    for (auto corner : {QPoint(10, 30), QPoint(19, 30), QPoint(10, 39), QPoint(19, 39)})
        EXPECT_EQ(at(corner.x(), corner.y()), classRgb(1)) << corner.x() << "," << corner.y();
    EXPECT_EQ(at(20, 35), BLACK);
    EXPECT_EQ(at(15, 40), BLACK);
    EXPECT_EQ(at(15, 35), BLACK) << "outline only";
    EXPECT_EQ(at(50, 50), BLACK) << "tag 0 draws nothing";
    EXPECT_EQ(at(100, 30), BLACK) << "entry 0 is not drawn";
}

TEST_F(ResultDrawing, GridSquareGrowsWithTheCountAroundTheCellCentre)
{
    GridResult grid;
    memset(&grid, 0, sizeof grid);
    grid.cell[32 * 2 + 3] = 0xF2;  // n = 15, class 2, cell (r 2, c 3)
    grid.cell[32 * 10 + 10] = 0x36;  // n = 3: a single point
    grid.cell[32 * 20 + 20] = 0x63;  // n = 6: two by two pixels
    grid.cell[0 * 32 + 5] = 0xF1;  // row 0 is not drawn
    grid.cell[5 * 32 + 0] = 0xF1;  // column 0 is not drawn
    drawGrid(image, grid, model);

    EXPECT_EQ(at(16, 11), classRgb(2));
    EXPECT_EQ(at(20, 15), classRgb(2));
    EXPECT_EQ(at(20, 11), classRgb(2));
    EXPECT_EQ(at(21, 11), BLACK);
    EXPECT_EQ(at(18, 13), BLACK);
    EXPECT_EQ(at(53, 53), classRgb(6));
    EXPECT_EQ(at(54, 53), BLACK);
    EXPECT_EQ(at(53, 54), BLACK);
    // n = 6: left 5 * 20 + 3 - 1, right left + 1.
    for (auto p : {QPoint(102, 102), QPoint(103, 102), QPoint(102, 103), QPoint(103, 103)})
        EXPECT_EQ(at(p.x(), p.y()), classRgb(3)) << p.x() << "," << p.y();
    EXPECT_EQ(at(104, 102), BLACK);
    EXPECT_EQ(at(27, 3), BLACK);
    EXPECT_EQ(at(3, 27), BLACK);
}

TEST_F(ResultDrawing, GvgDotAndDirectionLine)
{
    GvgResult gvg;
    memset(&gvg, 0, sizeof gvg);
    // Cells are 8 pixels wide, so row 1, column 2 has its centre at (20, 12), and the line runs
    // down through (20, 14) and (20, 16).
    gvg.cell[20 * 1 + 2] = 0x60;  // m = 0, direction 0: dot at the centre, line down
    gvg.cell[20 * 5 + 5] = 0x40;  // bits 3 to 5 zero: nothing
    // 0x3E is 62 and has bits 3 to 5 set, so only the limit of 64 keeps it from being drawn.
    gvg.cell[20 * 7 + 7] = 0x3E;  // below 64: nothing
    drawGvg(image, gvg);

    EXPECT_EQ(at(20, 14), QRgb(0x00FF00));
    EXPECT_EQ(at(20, 16), QRgb(0x00FF00));
    bool red = false;
    // One red pixel anywhere in the 3 by 3 block around the centre is enough; the dot's exact
    // shape is left open.
    for (int y = 11; y <= 13; ++y)
        for (int x = 19; x <= 21; ++x)
            red = red || at(x, y) == 0xFF0000;
    EXPECT_TRUE(red);
    // Covers the whole of cell (5, 5), and the loop below does the same for cell (7, 7). ASSERT
    // ends the test at the first wrong pixel instead of reporting up to 64.
    for (int y = 40; y < 48; ++y)
        for (int x = 40; x < 48; ++x)
            ASSERT_EQ(at(x, y), BLACK);
    for (int y = 56; y < 64; ++y)
        for (int x = 56; x < 64; ++x)
            ASSERT_EQ(at(x, y), BLACK);
}
