// The read-out texts: a camera pixel, a cell of the 3-D view, a class's
// coverage.
#include "lut_test_util.h"
#include "lutmodel.h"
#include "readout.h"

#include <gtest/gtest.h>

namespace {
// Builds the expected text from the cell's computed colour, so the tests hold no RGB values typed
// by hand.
QString rgbText(QRgb color)
{
    return QStringLiteral("RGB %1, %2, %3").arg(qRed(color)).arg(qGreen(color)).arg(qBlue(color));
}

// A grey frame with two pixels of other cells: (37, 91), an odd column,
// pairs its Cb 5 with the Cr 11 of (36, 91); (0, 50) takes its Cb 14 from
// the end of the row above.
struct LutReadOut : ::testing::Test {
    LutModel model;
    const int oddCell = lutIndex(10, 11, 5);
    const int rowStartCell = lutIndex(4, 3, 14);

    void SetUp() override
    {
        unsigned char* frame = model.frameData();
        fillFrame(frame, 8, 8);
        framePixel(frame, 36, 91) = 0x8B;
        framePixel(frame, 37, 91) = 0xA5;
        framePixel(frame, 159, 49) = 0x8E;
        framePixel(frame, 0, 50) = 0x43;
        model.frameWritten();
    }
};
}  // namespace

TEST_F(LutReadOut, PixelGivesPlaceColourCellAndClass)
{
    struct Case {
        const char* name;
        int entry;
        QStringList names;
        QString className;
    };
    const QStringList custom = {"Nothing", "Ball", "Orange"};
    const Case cases[] = {
        {"background", 0, {}, "no class"},      {"a class", 2, {}, "Color 2"},
        {"a named class", 2, custom, "Orange"}, {"a class past the names", 7, custom, "Color 7"},
        {"background named", 0, custom, "no class"}, {"no class value", 9, {}, "no class"},
    };
    for (const Case& c : cases) {
        model.lutData()[oddCell] = static_cast<unsigned char>(c.entry);
        EXPECT_EQ(pixelReadOut(model, QPoint(37, 91), c.names),
                  QStringLiteral("x 37, y 91 \u00B7 ") + rgbText(cellRgb(10, 11, 5)) +
                      QStringLiteral(" \u00B7 Y 10, Cr 11, Cb 5 \u00B7 ") + c.className)
            << c.name;
    }
    model.lutData()[rowStartCell] = 6;
    EXPECT_EQ(pixelReadOut(model, QPoint(0, 50)), QStringLiteral("x 0, y 50 \u00B7 ") + rgbText(cellRgb(4, 3, 14)) +
                                                      QStringLiteral(" \u00B7 Y 4, Cr 3, Cb 14 \u00B7 Color 6"));
}

TEST_F(LutReadOut, NothingOutsideTheFrame)
{
    for (const QPoint outside : {QPoint(160, 0), QPoint(0, 120), QPoint(-1, 5), QPoint(5, -1)})
        EXPECT_TRUE(pixelReadOut(model, outside).isEmpty()) << outside.x() << "," << outside.y();
    EXPECT_TRUE(cellReadOut(model, -1).isEmpty());
    EXPECT_TRUE(cellReadOut(model, LUT_SIZE).isEmpty());
}

// The cell's pixels are those of the frame as last set or announced.
TEST_F(LutReadOut, CellGivesComponentsPixelsAndClass)
{
    model.lutData()[oddCell] = 3;
    int grey = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            grey += referenceCell(model.frameData(), x, y) == lutIndex(8, 8, 8);
    EXPECT_EQ(cellReadOut(model, oddCell), QStringLiteral("Y 10, Cr 11, Cb 5 \u00B7 1 pixel \u00B7 Color 3"));
    EXPECT_EQ(cellReadOut(model, lutIndex(8, 8, 8), {"", "", "", "", "", "", "", "Lime"}),
              QStringLiteral("Y 8, Cr 8, Cb 8 \u00B7 %1 pixels \u00B7 no class").arg(grey));
    model.lutData()[lutIndex(15, 0, 1)] = 7;
    EXPECT_EQ(cellReadOut(model, lutIndex(15, 0, 1), {"", "", "", "", "", "", "", "Lime"}),
              QStringLiteral("Y 15, Cr 0, Cb 1 \u00B7 0 pixels \u00B7 Lime"));
}

TEST(LutCoverageText, CellsAndShareOfTheFrame)
{
    struct Case {
        int cells, pixels;
        const char* text;
    };
    const Case cases[] = {
        {412, 1400, "Orange 412 cells \u00B7 7.3 %"},  {1, 19200, "Orange 1 cell \u00B7 100.0 %"},
        {0, 0, "Orange 0 cells \u00B7 0.0 %"},        {3, 9, "Orange 3 cells \u00B7 < 0.1 %"},
        {3, 10, "Orange 3 cells \u00B7 0.1 %"},
    };
    for (const Case& c : cases) {
        LutModel::ClassCoverage coverage;
        coverage.cells = c.cells;
        coverage.pixels = c.pixels;
        coverage.share = c.pixels / 19200.0;
        EXPECT_EQ(coverageText(QStringLiteral("Orange"), coverage), QString::fromUtf8(c.text)) << c.text;
    }
}
