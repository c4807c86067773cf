// The window icon: every rendered size is compiled in, and it is the eye.
#include "lumeyeicon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

TEST(ApplicationIcon, HoldsEveryRenderedSize)
{
    QList<QSize> sizes = lumeyeIcon().availableSizes();
    // The order of availableSizes() is not part of the test. The expected widths all differ, so
    // sorting by width alone settles it.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    // Whole lists are compared, so a missing, extra or repeated size fails.
    EXPECT_EQ(sizes, expected);
}

TEST(ApplicationIcon, ShowsTheBlackPupilOnARoundedTile)
{
    const QImage image = lumeyeIcon().pixmap(256, 256).toImage();
    // Stops here on a smaller pixmap, since the pixels read below could lie outside it.
    ASSERT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner outside the rounded tile";
    EXPECT_EQ(image.pixel(128, 140), qRgb(0, 0, 0)) << "pupil";
    EXPECT_EQ(image.pixel(140, 85), qRgb(0, 255, 255)) << "the iris starts with the first colour class";
}
