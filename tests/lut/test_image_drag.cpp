// Drag selection and the pixel under the mouse in the camera image views,
// at every zoom: the original image's view and the overlay's plain one.
#include "camimageview.h"
#include "mouse_events.h"
#include "mouseposition.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
const QRgb GREY = 0xFF808080;

void moveTo(QWidget* view, QPointF at, Qt::MouseButtons held = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouseEvent(view, QEvent::MouseMove, at, Qt::NoButton, held, modifiers);
}

void press(QWidget* view, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouseEvent(view, QEvent::MouseButtonPress, at, button, button);
}

void release(QWidget* view, QPointF at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouseEvent(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

QImage shown(QWidget* view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

struct DragCase {
    const char* name;
    QPoint press;    // camera pixels; outside the image means beside it
    QPoint release;
    bool shift;
    QRect selected;  // null: no rectangle
};

// The label is larger than the picture, so that a press or release can lie
// beside the picture but on the label. The parameter is the zoom asked for
// in times the camera's size; zoom is what the view makes of it in device
// pixels at the display's scale (the same at scale 1).
struct ImageDrag : ::testing::TestWithParam<int> {
    int zoom = 1;
    std::unique_ptr<PixelImageView> view;

    void use(PixelImageView* fresh)
    {
        view.reset(fresh);
        QImage picture(160, 120, QImage::Format_ARGB32);
        picture.fill(GREY);
        view->setPixmap(QPixmap::fromImage(picture));
        view->setZoom(view->zoomNear(GetParam()));
        zoom = view->zoom();
        view->resize(view->pictureRoom(zoom) + QSize(40, 30));
        view->setDragSelect(true);
    }
    // The middle of a camera pixel's square on screen; beside the picture
    // for pixels outside it.
    QPointF screen(QPoint pixel) const { return view->pixelCentre(pixel); }
    // The mouse on a device pixel of the view (its own window, whose
    // picture starts at its corner).
    QPointF onDevicePixel(QPoint device) const { return QPointF(device) / view->devicePixelRatioF(); }

    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(view.get(), from);
        moveTo(view.get(), (from + to) / 2, Qt::LeftButton, modifiers);
        moveTo(view.get(), to, Qt::LeftButton, modifiers);
        release(view.get(), to, Qt::LeftButton, modifiers);
    }
};

std::string zoomName(const ::testing::TestParamInfo<int>& info)
{
    return "Zoom" + std::to_string(info.param);
}

const DragCase DRAG_CASES[] = {
    {"down and right", QPoint(10, 20), QPoint(40, 35), false, QRect(10, 20, 31, 16)},
    {"up and left", QPoint(40, 35), QPoint(10, 20), false, QRect(10, 20, 31, 16)},
    {"with Shift", QPoint(100, 5), QPoint(90, 60), true, QRect(90, 5, 11, 56)},
    {"past the right and bottom edges", QPoint(150, 100), QPoint(166, 126), false, QRect(150, 100, 10, 20)},
    {"from beside the image into it", QPoint(165, 50), QPoint(120, 60), false, QRect(120, 50, 40, 11)},
    {"beside the image only", QPoint(165, 10), QPoint(168, 40), false, QRect()},
};
}  // namespace

// A drag reports the camera pixels from press to release, clamped to the
// image, and is no release for the window's click pick.
TEST_P(ImageDrag, DragReportsItsRectangleNotARelease)
{
    for (const DragCase& c : DRAG_CASES) {
        SCOPED_TRACE(c.name);
        auto* camera = new CamImageView;
        use(camera);
        QSignalSpy selected(view.get(), &PixelImageView::rectangleSelected);
        QSignalSpy released(camera, &CamImageView::mouseReleased);
        drag(screen(c.press), screen(c.release), c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(released.count(), 0);
        if (c.selected.isNull()) {
            EXPECT_EQ(selected.count(), 0);
            continue;
        }
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected[0][0].toRect(), c.selected);
        EXPECT_EQ(selected[0][1].toBool(), c.shift);
    }
}

TEST_P(ImageDrag, OverlayViewSelectsTheSameWay)
{
    use(new PixelImageView);
    QSignalSpy selected(view.get(), &PixelImageView::rectangleSelected);
    drag(screen(QPoint(40, 35)), screen(QPoint(10, 20)), Qt::ShiftModifier);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toRect(), QRect(10, 20, 31, 16));
    EXPECT_TRUE(selected[0][1].toBool());
}

// Short of the drag distance in both directions the mouse has not left
// the click: the release is reported as before, with its own position.
TEST_P(ImageDrag, ShortDragIsAClick)
{
    struct Click {
        const char* name;
        QPoint moved;
        bool drag;
    };
    const int d = PixelImageView::DRAG_DISTANCE;
    const Click cases[] = {{"still", QPoint(0, 0), false},
                           {"just short across", QPoint(d - 1, 0), false},
                           {"just short diagonally", QPoint(1 - d, d - 1), false},
                           {"the distance down", QPoint(0, d), true},
                           {"the distance left", QPoint(-d, 1), true}};
    for (const Click& c : cases) {
        SCOPED_TRACE(c.name);
        auto* camera = new CamImageView;
        use(camera);
        QPointF releasedAt(-1, -1);
        QObject::connect(camera, &CamImageView::mouseReleased,
                         [&](QMouseEvent* e) { releasedAt = mousePosition(e); });
        QSignalSpy selected(view.get(), &PixelImageView::rectangleSelected);
        const QPointF from = screen(QPoint(60, 60));
        drag(from, from + c.moved);
        EXPECT_EQ(selected.count(), c.drag ? 1 : 0);
        EXPECT_EQ(releasedAt, c.drag ? QPointF(-1, -1) : from + c.moved);
    }
}

// Without drag selection, without a picture, or with another button, a
// long drag ends in the plain release as it always did.
TEST_P(ImageDrag, OtherwiseEveryReleaseIsReported)
{
    struct Plain {
        const char* name;
        bool dragSelect;
        bool picture;
        Qt::MouseButton button;
    };
    const Plain cases[] = {{"drag selection off", false, true, Qt::LeftButton},
                           {"no picture", true, false, Qt::LeftButton},
                           {"right button", true, true, Qt::RightButton}};
    for (const Plain& c : cases) {
        SCOPED_TRACE(c.name);
        auto* camera = new CamImageView;
        use(camera);
        camera->setDragSelect(c.dragSelect);
        if (!c.picture)
            camera->setPixmap(QPixmap());
        QSignalSpy selected(view.get(), &PixelImageView::rectangleSelected);
        QSignalSpy released(camera, &CamImageView::mouseReleased);
        const QPointF from = screen(QPoint(10, 10)), to = screen(QPoint(50, 40));
        press(camera, from, c.button);
        moveTo(camera, to, c.button);
        release(camera, to, c.button);
        EXPECT_EQ(selected.count(), 0);
        EXPECT_EQ(released.count(), 1);
    }
}

// While the button is held the selected pixels' squares show, tinted
// inside an outline that is white (add) or red (Shift: take away) over
// black; the release takes it away.
TEST_P(ImageDrag, RectangleIsDrawnWhileDragging)
{
    use(new CamImageView);
    const QImage plain = shown(view.get());
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        const QPointF from = screen(QPoint(10, 20)), to = screen(QPoint(40, 35));
        press(view.get(), from);
        moveTo(view.get(), to, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(view->dragRectangle(), QRect(10, 20, 31, 16));
        const QImage dragging = shown(view.get());
        const QRect squares(10 * zoom, 20 * zoom, 31 * zoom, 16 * zoom);
        const QRgb dash = shift ? 0xFFFF0000 : 0xFFFFFFFF;
        int dashes = 0;
        for (int x = squares.left(); x <= squares.right(); ++x)
            for (const int y : {squares.top(), squares.bottom()}) {
                const QRgb pixel = dragging.pixel(x, y);
                ASSERT_TRUE(pixel == 0xFF000000 || pixel == dash) << x << "," << y;
                dashes += pixel == dash;
            }
        EXPECT_GT(dashes, 0);
        EXPECT_NE(dragging.pixel(squares.center()), GREY);
        // Just outside the squares the picture is untouched.
        EXPECT_EQ(dragging.copy(0, 0, squares.left(), plain.height()), plain.copy(0, 0, squares.left(), plain.height()));
        EXPECT_EQ(dragging.pixel(squares.right() + 1, squares.center().y()), GREY);
        EXPECT_EQ(dragging.pixel(squares.center().x(), squares.bottom() + 1), GREY);

        release(view.get(), to);
        EXPECT_TRUE(view->dragRectangle().isNull());
        EXPECT_EQ(shown(view.get()), plain);
    }
}

// Every move over the picture names the camera pixel under the mouse, with
// or without a button; off the picture, once, that it has left.
TEST_P(ImageDrag, HoverNamesThePixelUnderTheMouse)
{
    auto* camera = new CamImageView;
    use(camera);
    QSignalSpy hovered(view.get(), &PixelImageView::pixelHovered);
    QSignalSpy ended(view.get(), &PixelImageView::hoverEnded);
    QSignalSpy moved(camera, &CamImageView::mouseMoved);
    for (const QPoint pixel : {QPoint(0, 0), QPoint(159, 119), QPoint(37, 81)}) {
        moveTo(view.get(), onDevicePixel(pixel * zoom + QPoint(zoom - 1, zoom - 1)), Qt::NoButton);
        ASSERT_EQ(hovered.count(), 1);
        EXPECT_EQ(hovered.takeFirst()[0].toPoint(), pixel);
    }
    moveTo(view.get(), onDevicePixel(QPoint(160 * zoom, 10)), Qt::NoButton);
    moveTo(view.get(), onDevicePixel(QPoint(160 * zoom + 9, 20)), Qt::NoButton);
    EXPECT_EQ(hovered.count(), 0);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(moved.count(), 5);  // the window's read-out sees every move

    moveTo(view.get(), screen(QPoint(3, 4)), Qt::LeftButton);
    EXPECT_EQ(hovered.count(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(ended.count(), 2);
}

// A mark is its box's outline through the middle of its edge pixels, in
// its colour over a black line just outside, and a cross at its centre;
// nothing else of the picture changes, and without marks it is as before.
TEST_P(ImageDrag, MarksAreDrawnAtTheZoom)
{
    use(new PixelImageView);
    const QImage plain = shown(view.get());
    view->setMarks({{QRect(QPoint(20, 30), QPoint(39, 49)), QColor(Qt::cyan)}});
    const QImage marked = shown(view.get());
    const auto at = [this](double x, double y) { return QPoint(int(x * zoom), int(y * zoom)); };
    const QRgb cyan = QColor(Qt::cyan).rgb();
    EXPECT_EQ(marked.pixel(at(20.5, 40)), cyan) << "left edge";
    EXPECT_EQ(marked.pixel(at(39.5, 40)), cyan) << "right edge";
    EXPECT_EQ(marked.pixel(at(30, 30.5)), cyan) << "top edge";
    EXPECT_EQ(marked.pixel(at(30, 49.5)), cyan) << "bottom edge";
    EXPECT_EQ(marked.pixel(at(30, 40)), cyan) << "the cross at the centre";
    EXPECT_EQ(marked.pixel(at(33, 40)), cyan) << "the cross's arm";
    EXPECT_EQ(marked.pixel(at(25, 35)), GREY) << "inside the box";
    EXPECT_EQ(marked.copy(0, 0, 15 * zoom, plain.height()), plain.copy(0, 0, 15 * zoom, plain.height()));
    view->setMarks({});
    EXPECT_EQ(shown(view.get()), plain);
}

// While a drag is under way, each move that changes it tells the
// rectangle a release there would give, Shift and Alt with it; its end
// tells a null one.
TEST_P(ImageDrag, DragUnderWayIsToldAsItMoves)
{
    use(new CamImageView);
    QSignalSpy changed(view.get(), &PixelImageView::dragChanged);
    const QPointF from = screen(QPoint(10, 20)), to = screen(QPoint(40, 35));
    press(view.get(), from);
    moveTo(view.get(), to, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toRect(), QRect(10, 20, 31, 16));
    EXPECT_FALSE(changed[0][1].toBool());
    EXPECT_TRUE(changed[0][2].toBool());
    moveTo(view.get(), to, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(changed.count(), 1) << "the same move again changes nothing";
    moveTo(view.get(), to, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[1][1].toBool());
    EXPECT_FALSE(changed[1][2].toBool()) << "Shift takes away, whatever Alt says";
    QSignalSpy selected(view.get(), &PixelImageView::rectangleSelected);
    release(view.get(), to, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_TRUE(changed[2][0].toRect().isNull());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(selected[0][2].toBool());
}

INSTANTIATE_TEST_SUITE_P(EveryZoom, ImageDrag, ::testing::Values(1, 2, 3, 4), zoomName);
