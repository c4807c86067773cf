// The 3-D table view: what a render draws, and rotation and picking with
// the mouse.
#include "lut_test_util.h"
#include "lutview.h"
#include "mouse_events.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {
const QRgb BLACK = 0xFF000000;
const QRgb AXIS_CR = 0xFF800000;
const QRgb AXIS_Y = 0xFF008000;
const QRgb AXIS_CB = 0xFF000080;
const QRgb NAME_Y = 0xFF80FF80;
const QRgb NAME_CR = 0xFFFF8080;
const QRgb NAME_CB = 0xFF8080FF;

QImage viewImage(const LUTView& view)
{
    return view.viewPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Screen point of a cell with the view unrotated.
QPoint unrotated(int y, int cr)
{
    return QPoint(16 * cr + 122, 16 * y + 22);
}

void sendMouse(LUTView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    sendMouseEvent(&view, type, QPointF(pos), button, held);
}

void press(LUTView& view, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(view, QEvent::MouseButtonPress, pos, button, button);
}

void moveHeld(LUTView& view, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    sendMouse(view, QEvent::MouseMove, pos, Qt::NoButton, held);
}

void release(LUTView& view, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(view, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// Moves closer together than this are dropped by the view.
void waitPastMoveInterval()
{
    QThread::msleep(35);
}
}  // namespace

TEST(LutViewRender, GreyUntilTheFirstRender)
{
    LUTView view;
    const QImage image = viewImage(view);
    EXPECT_EQ(image.size(), QSize(500, 300));
    EXPECT_EQ(boundsOfColor(image, 0xFF808080), QRect(0, 0, 500, 300));
}

// The all-zero frame puts nearly every pixel into cell (0, 0, 0): one full
// square in its colour, the rest black but for the axes and their names.
TEST(LutViewRender, EmptyFrameDrawsOneSquareAndTheAxes)
{
    LUTView view;
    view.renderLut();
    const QImage image = viewImage(view);
    const QPoint at = unrotated(0, 0);
    EXPECT_EQ(boundsOfColor(image, qRgb(0, 132, 0)), QRect(at.x() - 5, at.y() - 5, 10, 10));
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    EXPECT_EQ(colors, (std::set<QRgb>{BLACK, 0xFF000000 | qRgb(0, 132, 0), AXIS_CR, AXIS_Y, AXIS_CB, NAME_Y, NAME_CR,
                                      NAME_CB}));
    // Unrotated, the Cr axis runs along the top of the cells, the Y axis
    // down the neutral column; the Cb axis points into the screen, a dot
    // where the three meet.
    EXPECT_EQ(image.pixel(300, 22), AXIS_CR);
    EXPECT_EQ(image.pixel(250, 200), AXIS_Y);
    EXPECT_EQ(boundsOfColor(image, AXIS_CB), QRect(250, 22, 1, 1));
}

// The view draws the model it is given, and every change of that model
// (an edit, another frame, another table) before it says lutChanged(): a
// receiver sees the view as it now stands. A model that goes first leaves
// the view with a model of its own.
TEST(LutViewRender, DrawsEachChangeOfItsModelBeforeSignalling)
{
    LUTView view;
    auto* model = new LutModel;
    view.setModel(model);
    EXPECT_EQ(view.model(), model);
    EXPECT_EQ(view.lutData(), model->lutData());
    QImage atSignal;
    QObject::connect(&view, &LUTView::lutChanged, [&] { atSignal = viewImage(view); });
    unsigned char frame[19200];
    fillFrame(frame, 9, 5);
    const std::function<void()> changes[] = {
        [&] { model->setFrame(frame); },
        [&] { model->addColor(qRed(cellRgb(9, 5, 5)), qGreen(cellRgb(9, 5, 5)), qBlue(cellRgb(9, 5, 5)), 2, false); },
        [&] { model->exchangeClasses(2, 6); },
        [&] { model->clearLut(); },
    };
    for (const auto& change : changes) {
        atSignal = QImage();
        change();
        const QImage shown = viewImage(view);
        view.renderLut();
        EXPECT_EQ(atSignal, viewImage(view)) << "signalled before the change was drawn";
        EXPECT_EQ(shown, viewImage(view));
    }
    EXPECT_NE(boundsOfColor(viewImage(view), 0xFF000000 | cellRgb(9, 5, 5)), QRect());
    delete model;
    EXPECT_NE(view.model(), model);
    view.clearLut();  // on the view's own model; the sanitizer build sees any use of the one gone
}

// Painting only copies the rendered view, which has the widget's size.
TEST(LutViewRender, PaintShowsTheRenderedView)
{
    LUTView view;
    view.resize(520, 320);
    fillFrame(view.frameData(), 9, 5);
    view.renderLut();
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(viewImage(view).size(), QSize(520, 320));
    EXPECT_EQ(painted, viewImage(view));
}

// Unrotated, a cell lands at (16 Cr + 122, 16 Y + 22) whatever its Cb.
TEST(LutViewRender, UnrotatedCellPositions)
{
    struct Cell {
        int y, chroma;
    };
    for (const Cell c : {Cell{3, 2}, Cell{12, 14}, Cell{7, 0}, Cell{15, 9}}) {
        LUTView view;
        fillFrame(view.frameData(), c.y, c.chroma);
        view.renderLut();
        const QPoint at = unrotated(c.y, c.chroma);
        EXPECT_EQ(boundsOfColor(viewImage(view), cellRgb(c.y, c.chroma, c.chroma)),
                  QRect(at.x() - 5, at.y() - 5, 10, 10))
            << c.y << "," << c.chroma;
    }
}

// Square side is half the pixel count, at most 10; one pixel draws nothing.
TEST(LutViewRender, SquareGrowsWithThePixelCount)
{
    struct Count {
        int pixels;
        int side;
    };
    const QPoint at = unrotated(5, 0);
    for (const Count c : {Count{1, 0}, Count{2, 1}, Count{4, 2}, Count{7, 3}, Count{19, 9}, Count{20, 10},
                          Count{300, 10}}) {
        LUTView view;
        // Luma alone on even columns: cell (5, 0, 0), the neighbours keep
        // chroma 0 and stay in cell (0, 0, 0).
        for (int i = 0; i < c.pixels; ++i)
            framePixel(view.frameData(), 2 * (i % 80), 20 + i / 80) = 0x50;
        view.renderLut();
        const QRect square = boundsOfColor(viewImage(view), cellRgb(5, 0, 0));
        if (c.side == 0) {
            EXPECT_TRUE(square.isNull()) << c.pixels;
        } else {
            EXPECT_EQ(square, QRect(at.x() - c.side / 2, at.y() - c.side / 2, c.side, c.side)) << c.pixels;
        }
    }
}

// A classified cell is framed in its class colour with a small inner frame
// in its own colour; cells drawn later (higher Cb) cover earlier ones.
TEST(LutViewRender, ClassFramesAndDrawingOrder)
{
    LUTView view;
    view.lutData()[lutIndex(6, 3, 0)] = 2;   // red frame
    view.lutData()[lutIndex(6, 3, 15)] = 6;  // blue frame, drawn last
    view.lutData()[lutIndex(9, 11, 4)] = 9;  // no class: black frame
    view.renderLut();
    const QImage image = viewImage(view);
    const QPoint at = unrotated(6, 3);
    EXPECT_EQ(image.pixel(at.x() - 5, at.y()), 0xFF0000FF);
    EXPECT_EQ(image.pixel(at.x() + 5, at.y() + 5), 0xFF0000FF);
    EXPECT_EQ(image.pixel(at.x() - 2, at.y()), 0xFF000000 | cellRgb(6, 3, 15));
    EXPECT_EQ(image.pixel(at.x(), at.y()), BLACK);  // inside the inner frame
    const QPoint other = unrotated(9, 11);
    EXPECT_EQ(image.pixel(other.x() - 5, other.y()), BLACK);
    EXPECT_EQ(image.pixel(other.x() + 2, other.y()), 0xFF000000 | cellRgb(9, 11, 4));
}

// The class and cell frames cover exactly the pixels that a solid 1-pixel
// pen draws for QPainter::drawRects of those rectangles.
TEST(LutViewRender, FramesMatchPenOutlines)
{
    LUTView view;
    view.lutData()[lutIndex(6, 3, 15)] = 4;
    view.renderLut();
    const QPoint at = unrotated(6, 3);

    QImage reference(500, 300, QImage::Format_ARGB32);
    reference.fill(BLACK);
    QPainter painter(&reference);
    const QRect outer(at.x() - 5, at.y() - 5, 10, 10), inner(at.x() - 2, at.y() - 2, 4, 4);
    painter.setPen(QPen(QColor(Qt::darkMagenta), 1));
    painter.drawRects(&outer, 1);
    painter.setPen(QPen(QColor::fromRgb(cellRgb(6, 3, 15)), 1));
    painter.drawRects(&inner, 1);
    painter.end();

    const QRect around(at.x() - 8, at.y() - 8, 17, 17);
    EXPECT_EQ(viewImage(view).copy(around), reference.copy(around));
}

struct LutViewMouse : ::testing::Test {
    LUTView view;
    unsigned char* lut = view.lutData();
    const QPoint cellPoint = unrotated(10, 4);

    void SetUp() override
    {
        fillFrame(view.frameData(), 10, 4);
        view.renderLut();
        view.currentClass = 5;
        waitPastMoveInterval();
    }
    int classified() const
    {
        int count = 0;
        for (int i = 0; i < LUT_SIZE; ++i)
            count += lut[i] != 0;
        return count;
    }
};

TEST_F(LutViewMouse, ClickPicksTheColourUnderTheMouse)
{
    press(view, cellPoint);
    release(view, cellPoint);
    EXPECT_EQ(lut[lutIndex(10, 4, 4)], 5);
    EXPECT_EQ(classified(), 1);
}

TEST_F(LutViewMouse, RightButtonClickAlsoPicks)
{
    press(view, cellPoint, Qt::RightButton);
    moveHeld(view, cellPoint + QPoint(40, 0), Qt::RightButton);
    release(view, cellPoint + QPoint(1, 1), Qt::RightButton);
    EXPECT_EQ(lut[lutIndex(10, 4, 4)], 5);
}

TEST_F(LutViewMouse, ClickOnBackgroundOrOutsidePicksNothing)
{
    press(view, QPoint(5, 290));
    release(view, QPoint(5, 290));
    press(view, cellPoint);
    release(view, QPoint(520, cellPoint.y()));
    EXPECT_EQ(classified(), 0);
}

TEST_F(LutViewMouse, DragRotatesAndPicksNothing)
{
    const QImage before = viewImage(view);
    press(view, QPoint(200, 150));
    moveHeld(view, QPoint(230, 170));
    const QImage turned = viewImage(view);
    EXPECT_NE(turned, before);
    release(view, QPoint(230, 170));
    EXPECT_EQ(classified(), 0);

    // The next drag starts from the turned view, not from the start.
    waitPastMoveInterval();
    press(view, QPoint(100, 100));
    moveHeld(view, QPoint(100, 100));
    EXPECT_EQ(viewImage(view), turned);
}

TEST_F(LutViewMouse, DragEndingOnThePressPointIsAClick)
{
    press(view, cellPoint);
    moveHeld(view, cellPoint + QPoint(30, 10));
    waitPastMoveInterval();
    moveHeld(view, cellPoint);
    release(view, cellPoint);
    EXPECT_EQ(lut[lutIndex(10, 4, 4)], 5);
}

TEST_F(LutViewMouse, MovesWithoutTheLeftButtonDoNotRotate)
{
    const QImage before = viewImage(view);
    press(view, QPoint(200, 150));
    moveHeld(view, QPoint(260, 150), Qt::NoButton);
    EXPECT_EQ(viewImage(view), before);
}

// A move sooner than 30 ms after the last one taken is dropped; so is one
// outside the view area, but it still restarts the 30 ms.
TEST_F(LutViewMouse, MovesAreThrottledAndOutsideMovesRestartTheWait)
{
    using Clock = std::chrono::steady_clock;
    const QImage before = viewImage(view);
    press(view, QPoint(200, 150));

    const Clock::time_point start = Clock::now();
    moveHeld(view, QPoint(500, 150));  // x beyond the view: ignored
    moveHeld(view, QPoint(260, 150));
    const bool quick = Clock::now() - start < std::chrono::milliseconds(30);
    if (quick) {
        EXPECT_EQ(viewImage(view), before);
    }

    waitPastMoveInterval();
    moveHeld(view, QPoint(260, 150));
    EXPECT_NE(viewImage(view), before);
}

// A view larger than 500 x 300 renders at its own size, the drawing scaled
// by the smaller of the two ratios and centred; a smaller one keeps the
// drawing as it is. Unrotated, cell (Y, Cr) lands at the centre plus the
// scaled offset (16 Cr - 128, 16 Y - 128), framed in scaled squares.
TEST(LutViewGrowth, DrawingScalesAndCentresInTheView)
{
    struct Case {
        QSize size;
        float scale;
        QPoint centre;
    };
    const Case cases[] = {{QSize(500, 300), 1, QPoint(250, 150)},   {QSize(1000, 600), 2, QPoint(500, 300)},
                          {QSize(1200, 600), 2, QPoint(600, 300)},  {QSize(750, 600), 1.5f, QPoint(375, 300)},
                          {QSize(400, 200), 1, QPoint(250, 150)}};
    for (const Case& c : cases) {
        LUTView view;
        view.resize(c.size);
        view.show();
        fillFrame(view.frameData(), 10, 4);
        view.lutData()[lutIndex(10, 4, 4)] = 2;
        view.renderLut();
        const QImage image = viewImage(view);
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        EXPECT_EQ(image.size(), c.size.expandedTo(QSize(500, 300)));
        EXPECT_EQ(view.viewScale(), c.scale);
        EXPECT_EQ(view.viewCentre(), c.centre);
        const QPoint at(c.centre.x() + static_cast<int>((16 * 4 - 128) * c.scale),
                        c.centre.y() + static_cast<int>((16 * 10 - 128) * c.scale));
        const int outer = static_cast<int>(5 * c.scale), side = static_cast<int>(10 * c.scale);
        EXPECT_EQ(boundsOfColor(image, 0xFFFF0000), QRect(at.x() - outer, at.y() - outer, side + 1, side + 1));
    }
}

TEST(LutViewGrowth, GreyUntilTheFirstRenderAtAnySize)
{
    LUTView view;
    view.resize(800, 450);
    view.show();
    EXPECT_EQ(boundsOfColor(viewImage(view), 0xFF808080), QRect(0, 0, 800, 450));
}

// Wherever the user clicks, the pick is the colour on screen there: the
// first cell of that colour joins the class, black picks nothing.
TEST(LutViewGrowth, ClickPicksTheColourShownUnderTheMouse)
{
    LUTView view;
    view.resize(1000, 600);
    view.show();
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 120; ++y)
            framePixel(view.frameData(), x, y) = static_cast<unsigned char>(((x / 10 + y / 15) % 16) << 4 | (x * 3 + y) % 16);
    view.renderLut();
    view.currentClass = 5;
    QImage image = viewImage(view);
    int picks = 0;
    for (int y = 3; y < image.height(); y += 11) {
        for (int x = 2; x < image.width(); x += 7) {
            const QRgb shown = image.pixel(x, y) | 0xFF000000;
            press(view, QPoint(x, y));
            release(view, QPoint(x, y));
            const int cell = qRgb(0, 0, 0) == shown ? -1 : firstCellWithColor(shown);
            EXPECT_EQ(std::count(view.lutData(), view.lutData() + LUT_SIZE, 5), cell >= 0 ? 1 : 0) << x << "," << y;
            if (cell >= 0) {
                ++picks;
                EXPECT_EQ(view.lutData()[cell], 5) << x << "," << y;
                // The pick drew its class frame: back to the plain view.
                std::memset(view.lutData(), 0, LUT_SIZE);
                view.renderLut();
                image = viewImage(view);
            }
        }
    }
    EXPECT_GT(picks, 50);
}

// Moves count anywhere over the enlarged view, and only there.
TEST(LutViewGrowth, DragsTurnAcrossTheWholeView)
{
    LUTView view;
    view.resize(1000, 600);
    view.show();
    view.renderLut();
    waitPastMoveInterval();
    const QImage before = viewImage(view);
    press(view, QPoint(700, 450));
    moveHeld(view, QPoint(1000, 450));  // just past the view: ignored
    EXPECT_EQ(viewImage(view), before);
    waitPastMoveInterval();
    moveHeld(view, QPoint(760, 500));
    EXPECT_NE(viewImage(view), before);
}

// A shown view that changes size paints its last picture scaled to the new
// size, with nothing rendered meanwhile, and renders once the size has
// settled; a click before then renders first, so it picks the colour a
// render at the new size shows.
class LutViewResize : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(500, 300);
        view.show();
        fillFrame(view.frameData(), 10, 4);
        view.lutData()[lutIndex(10, 4, 4)] = 2;
        view.renderLut();
        rendered = viewImage(view);
        view.resize(1000, 600);
    }

    // What a render at the view's size shows.
    QImage freshRender()
    {
        LUTView fresh;
        fresh.resize(view.size());
        fresh.show();
        std::memcpy(fresh.frameData(), view.frameData(), FRAME_SIZE);
        std::memcpy(fresh.lutData(), view.lutData(), LUT_SIZE);
        fresh.renderLut();
        return viewImage(fresh);
    }

    LUTView view;
    QImage rendered;
};

TEST_F(LutViewResize, PaintsTheLastPictureScaledUntilTheSizeSettles)
{
    EXPECT_EQ(viewImage(view), rendered) << "no render while the size changes";
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(painted.size(), QSize(1000, 600));
    // The class frame of cell (10, 4, 4), drawn at scale 1 around (186, 182),
    // lands where a render at scale 2 puts it: around (372, 364).
    const QRect frameBefore = boundsOfColor(rendered, 0xFFFF0000);
    const QRect frameScaled = boundsOfColor(painted, 0xFFFF0000);
    EXPECT_NEAR(frameScaled.center().x(), 2 * frameBefore.center().x(), 2);
    EXPECT_NEAR(frameScaled.center().y(), 2 * frameBefore.center().y(), 2);
    EXPECT_NEAR(frameScaled.width(), 2 * frameBefore.width(), 2);

    ASSERT_TRUE(QTest::qWaitFor([this] { return view.viewPixmap().size() == QSize(1000, 600); }, 10000));
    EXPECT_EQ(view.viewScale(), 2);
    EXPECT_EQ(viewImage(view), freshRender());
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_ARGB32), viewImage(view));
}

TEST_F(LutViewResize, ClickBeforeTheSizeSettlesPicksWhatARenderShows)
{
    const QImage settled = freshRender();
    const QPoint at = boundsOfColor(settled, 0xFFFF0000).center();
    const QRgb shown = settled.pixel(at);
    ASSERT_NE(shown | 0xFF000000, BLACK);
    view.currentClass = 6;
    press(view, at);
    release(view, at);
    EXPECT_EQ(view.viewPixmap().size(), QSize(1000, 600));
    EXPECT_EQ(view.lutData()[firstCellWithColor(shown | 0xFF000000)], 6);
}
