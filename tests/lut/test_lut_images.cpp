// The camera image and overlay renderings of the table model.
#include "lut_test_util.h"
#include "lutmodel.h"

#include <gtest/gtest.h>

namespace {
QImage rendered(const LutModel& model, bool overlay)
{
    QImage image(160, 120, QImage::Format_ARGB32);
    if (overlay)
        model.renderOverlay(image);
    else
        model.renderFrame(image);
    return image;
}

// Every pixel but the first (which has no Cb sample before it) has colour.
void expectUniformAfterFirstPixel(const QImage& image, QRgb color)
{
    ASSERT_EQ(image.size(), QSize(160, 120));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = (y == 0 ? 1 : 0); x < 160; ++x)
            ASSERT_EQ(image.pixel(x, y), color) << x << "," << y;
}
}  // namespace

TEST(LutImages, EmptyFrameShowsCellZeroEverywhere)
{
    LutModel model;
    const QImage frame = rendered(model, false);
    expectUniformAfterFirstPixel(frame, 0xFF000000 | qRgb(0, 132, 0));
    EXPECT_EQ(frame.pixel(0, 0), 0xFF000000 | cellRgb(0, 0, FIRST_PIXEL_CB));
    EXPECT_EQ(rendered(model, true), frame);
}

struct OverlayCase {
    unsigned char entry;
    QRgb color;
};

// Entry 0 shows the pixel's true colour; a class shows its colour; a value
// that is no class shows opaque black.
TEST(LutImages, OverlayPaintsClassifiedPixels)
{
    const QRgb cellColor = 0xFF000000 | cellRgb(11, 6, 6);
    const OverlayCase cases[] = {{0, cellColor},  {1, 0xFF00FFFF}, {3, 0xFF808000},
                                 {7, 0xFF00FF00}, {9, 0xFF000000}, {255, 0xFF000000}};
    for (const OverlayCase& c : cases) {
        LutModel model;
        fillFrame(model.frameData(), 11, 6);
        model.lutData()[lutIndex(11, 6, 6)] = c.entry;
        expectUniformAfterFirstPixel(rendered(model, true), c.color);
        expectUniformAfterFirstPixel(rendered(model, false), cellColor);
    }
}

TEST(LutImages, PixelPositionsFollowTheColumnMajorFrame)
{
    LutModel model;
    fillFrame(model.frameData(), 8, 8);
    framePixel(model.frameData(), 37, 91) = 0xF8;  // odd column: Y 15, Cb 8
    framePixel(model.frameData(), 38, 91) = 0x08;  // even column: Y 0, Cr 8
    const QImage image = rendered(model, false);
    EXPECT_EQ(image.pixel(37, 91), 0xFF000000 | cellRgb(15, 8, 8));
    EXPECT_EQ(image.pixel(38, 91), 0xFF000000 | cellRgb(0, 8, 8));
    EXPECT_EQ(image.pixel(91, 37), 0xFF000000 | cellRgb(8, 8, 8));
}

TEST(LutImages, ImageOfAnotherShapeIsReplaced)
{
    LutModel model;
    QImage image(10, 10, QImage::Format_RGB16);
    model.renderOverlay(image);
    EXPECT_EQ(image.size(), QSize(160, 120));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
}
