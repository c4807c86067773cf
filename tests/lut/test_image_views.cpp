// The camera image view's mouse signals, the mapping of screen pixels to
// camera pixels at each zoom, and the port list's announcement before it
// opens.
#include "camimageview.h"
#include "lut_test_util.h"
#include "mouse_events.h"
#include "portcombobox.h"

#include <QAbstractItemView>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

TEST(CamImageViewMouse, ReportsMovesWithoutButtonsAndReleases)
{
    CamImageView view;
    EXPECT_TRUE(view.testAttribute(Qt::WA_MouseTracking));
    CamImageView labelled(QStringLiteral("text"));
    EXPECT_TRUE(labelled.testAttribute(Qt::WA_MouseTracking));
    EXPECT_EQ(labelled.text(), "text");

    std::vector<QMouseEvent*> moved, released;
    QObject::connect(&view, &CamImageView::mouseMoved, [&](QMouseEvent* e) { moved.push_back(e); });
    QObject::connect(&view, &CamImageView::mouseReleased, [&](QMouseEvent* e) { released.push_back(e); });

    QMouseEvent move(QEvent::MouseMove, QPointF(12.5, 7.25), screenPositionOf(&view, QPointF(12.5, 7.25)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_EQ(moved, std::vector<QMouseEvent*>{&move});
    EXPECT_TRUE(released.empty());

    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 4), screenPositionOf(&view, QPointF(3, 4)), Qt::RightButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &up);
    EXPECT_EQ(released, std::vector<QMouseEvent*>{&up});
    EXPECT_EQ(moved.size(), 1u);
}

// A mouse position is rounded to the screen pixel (halves upward), then
// divided by the zoom: every screen pixel of a camera pixel's square finds
// it, and nothing left of, above, right of or below the image is inside.
TEST(PixelImageViewMapping, ScreenPixelsFindTheirCameraPixel)
{
    struct Case {
        int zoom;
        QPointF position;
        bool inside;
        QPoint pixel;
    };
    const Case cases[] = {
        {1, QPointF(12.5, 7.49), true, QPoint(13, 7)},    {1, QPointF(159.49, 119.49), true, QPoint(159, 119)},
        {1, QPointF(159.5, 0), false, QPoint()},          {3, QPointF(-0.5, 0), true, QPoint(0, 0)},
        {3, QPointF(-0.51, 0), false, QPoint()},          {3, QPointF(0, -0.51), false, QPoint()},
        {3, QPointF(2.49, 2.49), true, QPoint(0, 0)},     {3, QPointF(2.5, 2.5), true, QPoint(1, 1)},
        {3, QPointF(479.49, 359.49), true, QPoint(159, 119)}, {3, QPointF(479.5, 10), false, QPoint()},
        {4, QPointF(639, 479), true, QPoint(159, 119)},   {4, QPointF(10, 480), false, QPoint()},
    };
    PixelImageView view;
    for (const Case& c : cases) {
        view.setZoom(c.zoom);
        QPoint pixel(-7, -7);
        EXPECT_EQ(view.imagePixelAt(c.position, &pixel), c.inside)
            << c.zoom << "x at " << c.position.x() << "," << c.position.y();
        if (c.inside) {
            EXPECT_EQ(pixel, c.pixel) << c.zoom << "x at " << c.position.x() << "," << c.position.y();
        }
    }
}

TEST(PixelImageViewMapping, ZoomStaysBetweenOneAndFour)
{
    PixelImageView view;
    EXPECT_EQ(view.zoom(), 1);
    for (const int asked : {0, -2, 2, 4, 9}) {
        view.setZoom(asked);
        EXPECT_EQ(view.zoom(), std::max(1, std::min(asked, 4))) << asked;
    }
}

// The zoom counts device pixels: at each display scale laptops use, the
// smallest zoom still shows the picture at least at the camera's size, the
// fixed zooms are the whole numbers of device pixels nearest to 1 to 4 times
// that size, and the room asked for holds the last device pixel however the
// label's corner falls between device pixels. (Run at these scales by the
// scaled runs of this program; the forced scale is Qt's QT_SCALE_FACTOR.)
TEST(PixelImageViewScale, ZoomsAreWholeDevicePixels)
{
    struct Case {
        qreal scale;
        int smallest, largest;
        int near[4];   // zoomNear(1) to zoomNear(4)
        QSize room;    // pictureRoom(smallest)
    };
    const Case cases[] = {
        {1, 1, 4, {1, 2, 3, 4}, QSize(160, 120)},
        {1.25, 2, 5, {2, 3, 4, 5}, QSize(257, 193)},
        {1.5, 2, 6, {2, 3, 5, 6}, QSize(214, 161)},
        {2, 2, 8, {2, 4, 6, 8}, QSize(160, 120)},
    };
    PixelImageView view;
    const qreal scale = view.devicePixelRatioF();
    // A scaled run really runs at its scale.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_DOUBLE_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    const Case* c = std::find_if(std::begin(cases), std::end(cases),
                                 [scale](const Case& one) { return std::abs(one.scale - scale) < 1e-6; });
    if (c == std::end(cases))
        GTEST_SKIP() << "no case for a display scale of " << scale;
    EXPECT_EQ(view.smallestZoom(), c->smallest);
    EXPECT_EQ(view.largestZoom(), c->largest);
    for (int times = 1; times <= 4; ++times)
        EXPECT_EQ(view.zoomNear(times), c->near[times - 1]) << times << " times";
    EXPECT_EQ(view.pictureRoom(c->smallest), c->room);
    for (const int asked : {0, c->smallest, c->largest, c->largest + 3}) {
        view.setZoom(asked);
        EXPECT_EQ(view.zoom(), std::max(c->smallest, std::min(asked, c->largest))) << asked;
        EXPECT_EQ(view.minimumSize(), view.pictureRoom(view.zoom())) << asked;
    }
    // Every device pixel of a camera pixel's square finds it, and the
    // middle of the square is where a pointer finds it.
    view.setZoom(c->smallest);
    const int zoom = view.zoom();
    for (const QPoint pixel : {QPoint(0, 0), QPoint(159, 119), QPoint(37, 81)}) {
        for (const QPoint inside :
             {QPoint(0, 0), QPoint(zoom - 1, 0), QPoint(0, zoom - 1), QPoint(zoom - 1, zoom - 1)}) {
            QPoint found(-1, -1);
            EXPECT_TRUE(view.imagePixelAt(QPointF(pixel * zoom + inside) / scale, &found));
            EXPECT_EQ(found, pixel) << "device pixel " << inside.x() << "," << inside.y() << " of the square";
        }
        QPoint found(-1, -1);
        EXPECT_TRUE(view.imagePixelAt(view.pixelCentre(pixel), &found));
        EXPECT_EQ(found, pixel);
    }
    QPoint outside;
    EXPECT_FALSE(view.imagePixelAt(QPointF(160 * zoom, 0) / scale, &outside));
    EXPECT_FALSE(view.imagePixelAt(QPointF(0, 120 * zoom) / scale, &outside));
    EXPECT_FALSE(view.imagePixelAt(QPointF(-1, 0) / scale, &outside));
}

// The list announces itself before it opens, so a receiver can refill it
// and the popup shows the fresh items; focus alone announces nothing.
TEST(PortComboBoxPopup, AnnouncesEachOpeningBeforeTheList)
{
    PortComboBox ports;
    ports.show();
    int announcements = 0;
    bool listShownAtAnnouncement = true;
    QObject::connect(&ports, &PortComboBox::gotFocus, [&] {
        ++announcements;
        listShownAtAnnouncement = ports.view()->isVisible();
        ports.clear();
        ports.addItems({"COM3", "COM7"});
    });

    ports.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(announcements, 0);

    ports.showPopup();
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(listShownAtAnnouncement);
    EXPECT_EQ(ports.count(), 2);
    EXPECT_TRUE(ports.view()->isVisible());
    ports.hidePopup();

    ports.showPopup();
    EXPECT_EQ(announcements, 2);
    ports.hidePopup();
}
