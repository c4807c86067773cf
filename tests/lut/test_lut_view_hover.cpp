// The 3-D view's cell under the mouse, its report on hover, and the names
// at the ends of its axes.
#include "lut_test_util.h"
#include "lutview.h"
#include "mouse_events.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
const double DEGREE = 3.1415926536 / 180;

void moveTo(LUTView& view, QPoint at, Qt::MouseButtons held)
{
    sendMouseEvent(&view, QEvent::MouseMove, QPointF(at), Qt::NoButton, held);
}

void waitPastMoveInterval()
{
    QThread::msleep(35);
}

// Turns the view by dx and dy degrees from where it stands with one
// left-button drag.
void turn(LUTView& view, int dx, int dy)
{
    waitPastMoveInterval();
    const QPoint from(200, 100);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    moveTo(view, from + QPoint(dx, dy), Qt::LeftButton);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, dy));
}

// Where the view draws a point of the colour space (16ths of a cell from
// the centre, as y', r', c') after a turn of dx, dy degrees from the start.
QPoint projected(const LUTView& view, int dx, int dy, float luma, float cr, float cb)
{
    const float angleX = static_cast<float>(dx * DEGREE);
    const float angleY = static_cast<float>(dy * DEGREE);
    const float sA = static_cast<float>(std::sin(static_cast<double>(angleX)));
    const float cA = static_cast<float>(std::cos(static_cast<double>(angleX)));
    const float sB = static_cast<float>(std::sin(static_cast<double>(angleY)));
    const float cB = static_cast<float>(std::cos(static_cast<double>(angleY)));
    const float s = view.viewScale();
    return QPoint(static_cast<int>(((cr * cB - luma * sB) * cA + cb * sA) * s + view.viewCentre().x()),
                  static_cast<int>((cr * sB + luma * cB) * s + view.viewCentre().y()));
}

QPoint cellCentre(const LUTView& view, int dx, int dy, int y, int cr, int cb)
{
    return projected(view, dx, dy, 16.0f * y - 128, 16.0f * cr - 128, 16.0f * cb - 128);
}
}  // namespace

// Unrotated, a full cell's square spans 5 pixels left and above its point
// and 4 right and below; a class frame one more on every side.
TEST(LutViewCellAt, FindsTheCellWhoseSquareHoldsThePoint)
{
    LUTView view;
    fillFrame(view.frameData(), 10, 4);
    view.lutData()[lutIndex(3, 12, 7)] = 2;  // a frame only: no pixels
    EXPECT_EQ(view.cellAt(cellCentre(view, 0, 0, 10, 4, 4)), -1) << "nothing is drawn before the first render";
    view.renderLut();

    const int full = lutIndex(10, 4, 4), framed = lutIndex(3, 12, 7);
    const QPoint a = cellCentre(view, 0, 0, 10, 4, 4), b = cellCentre(view, 0, 0, 3, 12, 7);
    struct Point {
        const char* name;
        QPoint at;
        int cell;
    };
    const Point cases[] = {
        {"centre of a square", a, full},
        {"top left of a square", a + QPoint(-5, -5), full},
        {"bottom right of a square", a + QPoint(4, 4), full},
        {"just right of a square", a + QPoint(5, 0), -1},
        {"just above a square", a + QPoint(0, -6), -1},
        {"inside a class frame", b + QPoint(3, -2), framed},
        {"on a class frame's far side", b + QPoint(5, 5), framed},
        {"just past a class frame", b + QPoint(6, 0), -1},
        {"background", QPoint(5, 290), -1},
        {"beyond the view", QPoint(600, 100), -1},
    };
    for (const Point& c : cases)
        EXPECT_EQ(view.cellAt(c.at), c.cell) << c.name;
    EXPECT_EQ(view.cellPixelCount(full), 19199);
}

// Cells drawn over each other: the one whose point is nearest wins, and of
// two at the same point the one drawn later, which is the one on top.
TEST(LutViewCellAt, NearestCellAndTheTopOneOnATie)
{
    LUTView view;
    // Rows 0..59 fall into cell (8, 8, 8), rows 60..119 into (8, 9, 8), and
    // a few pixels into (8, 9, 12) at the same unrotated point as (8, 9, 8).
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 120; ++y)
            framePixel(view.frameData(), x, y) = y < 60 || x % 2 ? 0x88 : 0x89;
    for (int x = 20; x < 60; x += 2) {
        framePixel(view.frameData(), x, 100) = 0x89;
        framePixel(view.frameData(), x + 1, 100) = 0x8C;
    }
    view.renderLut();
    const int lower = lutIndex(8, 9, 8), upper = lutIndex(8, 9, 12);
    ASSERT_GE(view.cellPixelCount(upper), 20);
    EXPECT_EQ(view.cellAt(cellCentre(view, 0, 0, 8, 9, 8)), upper);
    EXPECT_EQ(view.cellAt(cellCentre(view, 0, 0, 8, 8, 8)), lutIndex(8, 8, 8));

    // Turned 60 degrees about the vertical, Cr steps shrink to half: the
    // squares of (8, 8, 8) and (8, 9, 8) overlap.
    turn(view, 60, 0);
    const QPoint p = cellCentre(view, 60, 0, 8, 8, 8), q = cellCentre(view, 60, 0, 8, 9, 8);
    ASSERT_EQ(p.y(), q.y());
    ASSERT_LT(q.x() - p.x(), 10);
    for (int x = p.x() - 5; x <= q.x() + 4; ++x) {
        const int toP = std::abs(x - p.x()), toQ = std::abs(x - q.x());
        const int cell = view.cellAt(QPoint(x, p.y()));
        if (toP < toQ && x - p.x() < 5) {
            EXPECT_EQ(cell, lutIndex(8, 8, 8)) << x;
        } else if (toQ < toP && x - q.x() >= -5) {
            EXPECT_EQ(cell, lower) << x;
        }
    }
}

namespace {
// A flat frame in cell (10, 4, 4), rendered, the class to pick set.
struct LutViewHover : ::testing::Test {
    LUTView view;
    QSignalSpy hovered{&view, &LUTView::cellHovered};
    QPoint cell;

    void SetUp() override
    {
        fillFrame(view.frameData(), 10, 4);
        view.renderLut();
        view.currentClass = 5;
        cell = cellCentre(view, 0, 0, 10, 4, 4);
    }
};
}  // namespace

// Moving with no button held names the cell under the mouse, turns
// nothing, picks nothing and leaves the next drag step free to come at once.
TEST_F(LutViewHover, HoverNamesTheCellAndLeavesTheDragAlone)
{
    const QImage before = view.viewPixmap().toImage();
    waitPastMoveInterval();
    moveTo(view, cell, Qt::NoButton);
    moveTo(view, QPoint(5, 290), Qt::NoButton);
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_EQ(hovered[0][0].toInt(), lutIndex(10, 4, 4));
    EXPECT_EQ(hovered[1][0].toInt(), -1);
    EXPECT_EQ(view.viewPixmap().toImage(), before);
    EXPECT_EQ(std::count(view.lutData(), view.lutData() + LUT_SIZE, 0), LUT_SIZE);

    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    moveTo(view, QPoint(230, 110), Qt::LeftButton);
    EXPECT_NE(view.viewPixmap().toImage(), before) << "the hover moves held back the drag";
    EXPECT_EQ(hovered.count(), 2) << "a drag step names no cell";
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(230, 110));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(hovered.last()[0].toInt(), -1);
}

// A click names the cell it picked, now in its class.
TEST_F(LutViewHover, ClickNamesThePickedCell)
{
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered[0][0].toInt(), lutIndex(10, 4, 4));
    EXPECT_EQ(view.lutData()[lutIndex(10, 4, 4)], 5);
}

namespace {
struct AxisName {
    const char* name;
    QRgb color;
    float luma, cr, cb;  // the named end, as y', r', c'
};
const AxisName AXIS_NAMES[] = {{"Y", 0xFF80FF80, 128, 0, 0},
                               {"Cr", 0xFFFF8080, -128, 128, 0},
                               {"Cb", 0xFF8080FF, -128, 0, 128}};
}  // namespace

// Each axis is named beside its high end, at any size and turn; when that
// end lies outside the view the name stays at the nearest edge.
TEST(LutViewAxisNames, NamedAtTheHighEndAtEverySizeAndTurn)
{
    struct View {
        QSize size;
        int dx, dy;
    };
    const View cases[] = {{QSize(500, 300), 0, 0},  {QSize(500, 300), 35, 20},  {QSize(500, 300), -70, 0},
                          {QSize(500, 300), 0, 135}, {QSize(1000, 600), 0, 0}, {QSize(900, 700), 50, -40}};
    for (const View& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + " turned " +
                     std::to_string(c.dx) + "," + std::to_string(c.dy));
        LUTView view;
        view.resize(c.size);
        view.show();
        view.renderLut();
        if (c.dx != 0 || c.dy != 0)
            turn(view, c.dx, c.dy);
        const QImage image = view.viewPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect inView = image.rect().adjusted(0, 0, -1, -1);
        for (const AxisName& axis : AXIS_NAMES) {
            const QRect name = boundsOfColor(image, axis.color);
            ASSERT_FALSE(name.isNull()) << axis.name;
            QPoint end = projected(view, c.dx, c.dy, axis.luma, axis.cr, axis.cb);
            end.setX(std::max(inView.left(), std::min(end.x(), inView.right())));
            end.setY(std::max(inView.top(), std::min(end.y(), inView.bottom())));
            const QPoint offset = name.center() - end;
            EXPECT_LT(std::hypot(offset.x(), offset.y()), 35 * view.viewScale())
                << axis.name << " at " << name.center().x() << "," << name.center().y() << ", end at " << end.x()
                << "," << end.y();
        }
    }
}

// The names are drawn in colours no cell has: a click on one picks nothing.
TEST(LutViewAxisNames, ClickOnANamePicksNothing)
{
    LUTView view;
    view.renderLut();
    view.currentClass = 4;
    const QImage image = view.viewPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    for (const AxisName& axis : AXIS_NAMES) {
        const QRect name = boundsOfColor(image, axis.color);
        for (int y = name.top(); y <= name.bottom(); ++y)
            for (int x = name.left(); x <= name.right(); ++x)
                if (image.pixel(x, y) == axis.color) {
                    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                    ASSERT_EQ(std::count(view.lutData(), view.lutData() + LUT_SIZE, 4), 0) << axis.name;
                }
    }
}
