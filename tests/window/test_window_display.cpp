// The window for daily use, without a camera: it keeps its size whatever the
// status line says, scrolls below its minimum, shows the camera images at a
// whole-number zoom with the mouse mapped to the same camera pixel at every
// zoom, counts the cells of each class, and remembers the last run.
#include "datalink.h"
#include "lumeyegui.h"
#include "lutcolor.h"
#include "mouse_events.h"

#include <QApplication>
#include <QDataStream>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Texts the camera links really produce: a region read that timed out
// (about 300 numbers on one line), a successful one (16 lines), and a
// single word longer than any window.
QString timeoutText()
{
    QString text = QStringLiteral("msg:");
    for (int poll = 0; poll < 50; ++poll)
        text += QStringLiteral("  255,255,100,2,0,152");
    return text;
}

QString regionText()
{
    QString text = QStringLiteral("msg:");
    for (int k = 1; k <= 15; ++k)
        text += QStringLiteral("   f:%1,c:2,n:300,(10,20)-(30,40)\r\n").arg(k);
    return text;
}

// A frame in which each pixel's luma differs from its neighbours', so that
// neighbouring pixels show different colours.
void fillPattern(unsigned char* frame)
{
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            frame[FRAME_HEIGHT * x + y] = static_cast<unsigned char>((((x + 3 * y) % 13 + 1) << 4) | ((x * 5 + y) % 16));
}

// What a capture shows: the frame in the 3-D view, the image and the overlay.
void showCapture(LumeyeGUI& window)
{
    window.ui.lutView->renderLut();
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    window.ui.lutView->renderFrame(image);
    window.ui.originalImage->setPixmap(QPixmap::fromImage(image));
    window.updateLutImage();
}

QString readOut(QRgb color)
{
    int y, cr, cb;
    rgbToYCrCb(qRed(color), qGreen(color), qBlue(color), &y, &cr, &cb);
    return QString::asprintf("RBG (%d,%d,%d) -> YCrCb (%d,%d,%d)", qRed(color), qGreen(color), qBlue(color), y, cr,
                             cb);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButtons held = Qt::NoButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    sendMouseEvent(widget, type, pos, button, held);
}

bool scrolls(const QScrollArea* area)
{
    return area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
}
}  // namespace

TEST(WindowStatus, NoTextChangesTheWindowSize)
{
    LumeyeGUI window;
    window.resize(817, 743);
    window.show();
    settle();
    const QSize size = window.size();
    const QSize minimum = window.minimumSizeHint();
    const int areaHeight = window.ui.statusArea->height();
    QLabel* status = window.ui.status;

    for (const QString& text : {timeoutText(), regionText(), QString(3000, QLatin1Char('x'))}) {
        status->setText(text);
        settle();
        EXPECT_EQ(window.size(), size) << text.left(20).toStdString();
        EXPECT_EQ(window.minimumSizeHint(), minimum) << text.left(20).toStdString();
        EXPECT_EQ(window.ui.statusArea->height(), areaHeight);
        // Whole and selectable, and tall enough for all its lines.
        EXPECT_EQ(status->text(), text);
        EXPECT_TRUE(status->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    }
}

TEST(WindowStatus, LongTextsWrapInsideTheWidthAndScroll)
{
    LumeyeGUI window;
    window.resize(817, 743);
    window.show();
    for (const QString& text : {timeoutText(), regionText()}) {
        window.ui.status->setText(text);
        settle();
        EXPECT_LE(window.ui.status->width(), window.ui.statusArea->viewport()->width());
        EXPECT_GT(window.ui.statusArea->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(window.ui.statusArea->horizontalScrollBar()->maximum(), 0);
    }
    window.ui.status->setText(QStringLiteral("Port Closed"));
    settle();
    EXPECT_EQ(window.ui.statusArea->verticalScrollBar()->maximum(), 0);
}

// Below its minimum the window keeps the size it is given, and every
// control can be scrolled into view.
TEST(WindowSize, SmallWindowScrollsToEveryControl)
{
    LumeyeGUI window;
    window.resize(640, 480);
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(640, 480));
    ASSERT_TRUE(scrolls(window.ui.windowArea));

    const Ui::LumeyeGUIClass& ui = window.ui;
    for (int page = 0; page < 2; ++page) {
        ui.tabWidget->setCurrentIndex(page);
        settle();
        QWidget* const controls[2][5] = {
            {ui.pushButton_sample, ui.buttonGVG, ui.radioButton7, ui.colorCombo, ui.lutView},
            {ui.pushButton_connect, ui.regionTable, ui.autoWhiteBal, ui.hue, ui.writeCamReg}};
        for (QWidget* control : controls[page]) {
            // As much of the control as the view can hold is in view.
            ui.windowArea->ensureWidgetVisible(control, 0, 0);
            settle();
            const QRect view = ui.windowArea->viewport()->rect();
            const QRect shown =
                QRect(control->mapTo(ui.windowArea->viewport(), QPoint(0, 0)), control->size()).intersected(view);
            EXPECT_EQ(shown.size(), control->size().boundedTo(view.size())) << control->objectName().toStdString();
        }
    }
}

// With nothing remembered: the specified size where the screen holds it,
// else the screen's room; the first showing grows it to what the content
// needs, as far as the screen has room. (The offscreen test screen is
// 800 x 600; under a larger screen the other case is checked.)
TEST(WindowSize, FirstStartTakesItsSizeOrTheScreens)
{
    LumeyeGUI window;
    window.restoreLastRun();
    const QRect room = window.screen()->availableGeometry();
    if (room.width() >= 817 && room.height() >= 743) {
        EXPECT_EQ(window.size(), QSize(817, 743));
        window.show();
        settle();
        EXPECT_GE(window.width(), 817);
        EXPECT_GE(window.height(), 743);
        EXPECT_TRUE(!scrolls(window.ui.windowArea) || window.size() == room.size());
    } else {
        EXPECT_EQ(window.size(), room.size());
        window.show();
        settle();
        EXPECT_LE(window.width(), room.width());
        EXPECT_LE(window.height(), room.height());
    }
}

// The zoom cases run at scale 1 with the rest, and again at the display
// scales laptops use (1.25, 1.5 and 2, forced with QT_SCALE_FACTOR by the
// scaled runs of this program). The parameter is the zoom chosen, 1x to 4x;
// the views' zoom counts device pixels.
class WindowZoom : public ::testing::TestWithParam<int> {
protected:
    // Large enough for the largest zoom to show whole, so that the window
    // painted as the screen shows it holds all three pictures.
    WindowZoom()
    {
        window.resize(2600, 1800);
        window.ui.zoomCombo->setCurrentIndex(choice);
        fillPattern(window.ui.lutView->frameData());
        showCapture(window);
        window.show();
        settle();
        image = window.ui.originalImage->pixmap(Qt::ReturnByValue).toImage();
    }

    // Where a view's top-left corner lies among the window's device pixels,
    // and the device pixel its picture starts at: the nearest one, as Qt's
    // painter places an image (the pictures below check that it does).
    QPointF deviceCorner(const QWidget* view) const { return QPointF(view->mapTo(&window, QPoint(0, 0))) * scale; }
    QPoint pictureStart(const QWidget* view) const
    {
        const QPointF corner = deviceCorner(view);
        return QPoint(int(std::floor(corner.x() + 0.5)), int(std::floor(corner.y() + 0.5)));
    }
    // The mouse over a point among the window's device pixels, as the
    // window system reports it: in the view's logical coordinates.
    QPointF onDevice(const QWidget* view, QPointF device) const { return (device - deviceCorner(view)) / scale; }

    const int choice = GetParam();
    LumeyeGUI window;
    const qreal scale = window.devicePixelRatioF();
    QImage image;
};

// The fixed zooms are the whole numbers of device pixels nearest to the
// times chosen, the same for all three views.
TEST_P(WindowZoom, FixedZoomIsTheNearestWholeNumberOfDevicePixels)
{
    const std::map<double, std::vector<int>> zooms = {
        {1.0, {1, 2, 3, 4}}, {1.25, {2, 3, 4, 5}}, {1.5, {2, 3, 5, 6}}, {2.0, {2, 4, 6, 8}}};
    const auto known = zooms.find(scale);
    if (known == zooms.end())
        GTEST_SKIP() << "no zooms known for a display scale of " << scale;
    for (const PixelImageView* view : {static_cast<PixelImageView*>(window.ui.originalImage),
                                       window.ui.overlayImage, window.ui.resultImage})
        EXPECT_EQ(view->zoom(), known->second[size_t(choice - 1)]) << view->objectName().toStdString();
}

// Every device pixel of a camera pixel's square, and a point just short of
// the next square, reads out and picks that camera pixel; positions are
// rounded to the device pixel, halves upward.
TEST_P(WindowZoom, MouseFindsTheSameCameraPixelAtEveryZoom)
{
    CamImageView* view = window.ui.originalImage;
    const int zoom = view->zoom();
    const QPoint start = pictureStart(view);
    unsigned char* lut = window.ui.lutView->lutData();
    window.ui.radioButton3->click();
    for (const QPoint pixel : {QPoint(0, 0), QPoint(159, 119), QPoint(37, 81), QPoint(100, 5)}) {
        const QRgb color = image.pixel(pixel);
        for (const QPoint next : {pixel + QPoint(1, 0), pixel + QPoint(0, 1), pixel - QPoint(1, 0)})
            if (image.rect().contains(next)) {
                ASSERT_NE(image.pixel(next), color) << "the pattern must tell neighbours apart";
            }
        const QPointF first(start + pixel * zoom);
        const QPointF last = first + QPointF(zoom - 1, zoom - 1);
        for (const QPointF device : {first, last, first - QPointF(0.5, 0.5), last + QPointF(0.49, 0.49),
                                     QPointF(last.x() + 0.49, first.y() - 0.5)}) {
            window.ui.status->setText(QString());
            sendMouse(view, QEvent::MouseMove, onDevice(view, device));
            EXPECT_EQ(window.ui.status->text(), readOut(color))
                << pixel.x() << "," << pixel.y() << " at device " << device.x() << "," << device.y();
        }
        // A drag over the image reads out as well.
        sendMouse(view, QEvent::MouseMove, view->pixelCentre(pixel), Qt::LeftButton);
        EXPECT_EQ(window.ui.status->text(), readOut(color));

        std::memset(lut, 0, LUT_SIZE);
        sendMouse(view, QEvent::MouseButtonRelease, onDevice(view, last));
        EXPECT_EQ(lut[firstCellWithColor(color)], 3) << pixel.x() << "," << pixel.y();
        EXPECT_EQ(std::count(lut, lut + LUT_SIZE, 3), 1);
    }
}

TEST_P(WindowZoom, PointsPastTheImageAreOutside)
{
    CamImageView* view = window.ui.originalImage;
    const int zoom = view->zoom();
    const QPointF start(pictureStart(view));
    sendMouse(view, QEvent::MouseMove, view->pixelCentre(QPoint(10, 10)));
    const QString readOutInside = window.ui.status->text();
    ASSERT_EQ(readOutInside, readOut(image.pixel(10, 10)));
    for (const QPointF device : {start + QPointF(160 * zoom - 0.5, 10), start + QPointF(10, 120 * zoom - 0.5),
                                 start - QPointF(0.51, -10)}) {
        sendMouse(view, QEvent::MouseMove, onDevice(view, device));
        sendMouse(view, QEvent::MouseButtonRelease, onDevice(view, device));
    }
    EXPECT_EQ(window.ui.status->text(), readOutInside);
    EXPECT_EQ(std::count(window.ui.lutView->lutData(), window.ui.lutView->lutData() + LUT_SIZE, 0), LUT_SIZE);
}

// Each camera pixel is painted as a sharp zoom x zoom square of device
// pixels in its own colour, in all three views: in the window as the screen
// shows it, where a view's corner may fall between device pixels, and in a
// view painted alone. Each side of a square is bordered by its neighbour's
// colour, so no square is wider or narrower than the zoom.
TEST_P(WindowZoom, PixelsArePaintedAsSquares)
{
    window.ui.resultImage->setPixmap(window.ui.originalImage->pixmap(Qt::ReturnByValue));
    settle();
    const QImage overlay = window.ui.overlayImage->pixmap(Qt::ReturnByValue).toImage();
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const struct {
        PixelImageView* view;
        QImage source;
    } views[] = {{window.ui.originalImage, image}, {window.ui.overlayImage, overlay}, {window.ui.resultImage, image}};
    for (const auto& shown : views) {
        const int zoom = shown.view->zoom();
        const QImage alone = shown.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const struct {
            const char* where;
            const QImage& painted;
            QPoint start;
        } places[] = {{"in the window", shot, pictureStart(shown.view)}, {"alone", alone, QPoint(0, 0)}};
        for (const auto& place : places) {
            SCOPED_TRACE(shown.view->objectName().toStdString() + " " + place.where);
            ASSERT_GE(place.painted.width(), place.start.x() + 160 * zoom);
            ASSERT_GE(place.painted.height(), place.start.y() + 120 * zoom);
            const auto colourOf = [&](QPoint pixel) { return shown.source.pixel(pixel) | 0xFF000000; };
            // Beside a square: its neighbour's colour, or off the picture
            // anything but its own.
            const auto expectBeside = [&](QPoint device, QPoint pixel, QPoint neighbour) {
                if (!place.painted.rect().contains(device))
                    return;
                const std::string where = "beside " + std::to_string(pixel.x()) + "," + std::to_string(pixel.y());
                if (shown.source.rect().contains(neighbour)) {
                    EXPECT_EQ(place.painted.pixel(device), colourOf(neighbour)) << where;
                } else {
                    EXPECT_NE(place.painted.pixel(device), colourOf(pixel)) << where;
                }
            };
            for (const QPoint pixel : {QPoint(0, 0), QPoint(159, 119), QPoint(37, 81)}) {
                const QPoint corner = place.start + pixel * zoom;
                for (int i = 0; i < zoom; ++i)
                    for (int j = 0; j < zoom; ++j)
                        ASSERT_EQ(place.painted.pixel(corner + QPoint(i, j)), colourOf(pixel))
                            << pixel.x() << "," << pixel.y() << " device pixel " << i << "," << j;
                expectBeside(corner + QPoint(-1, 0), pixel, pixel - QPoint(1, 0));
                expectBeside(corner + QPoint(0, -1), pixel, pixel - QPoint(0, 1));
                expectBeside(corner + QPoint(zoom, zoom - 1), pixel, pixel + QPoint(1, 0));
                expectBeside(corner + QPoint(zoom - 1, zoom), pixel, pixel + QPoint(0, 1));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, WindowZoom, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Zoom" + std::to_string(info.param); });

// Fit takes the largest zoom, in device pixels, at which the window needs
// no scrolling, the same for all three images; one device pixel more for
// the two the user trains on would scroll.
TEST(WindowZoomFit, LargestZoomThatFitsTheWindow)
{
    LumeyeGUI window;
    window.resize(2600, 1800);
    window.show();
    settle();
    PixelImageView* const original = window.ui.originalImage;
    const int zoom = original->zoom();
    EXPECT_GT(zoom, original->smallestZoom());
    EXPECT_EQ(window.ui.overlayImage->zoom(), zoom);
    EXPECT_EQ(window.ui.resultImage->zoom(), zoom);
    EXPECT_FALSE(scrolls(window.ui.windowArea));
    if (zoom < original->largestZoom()) {
        original->setZoom(zoom + 1);
        window.ui.overlayImage->setZoom(zoom + 1);
        window.ui.resultImage->setZoom(original->smallestZoom());
        settle();
        EXPECT_TRUE(scrolls(window.ui.windowArea)) << "zoom " << zoom + 1 << " would have fitted";
    }

    window.resize(700, 500);
    settle();
    EXPECT_EQ(original->zoom(), original->smallestZoom());
    EXPECT_EQ(window.ui.resultImage->zoom(), original->smallestZoom());
}

TEST(WindowClasses, SwatchAndCellCountFollowEveryTableChange)
{
    LumeyeGUI window;
    // The cells part of the coverage beside the class button.
    auto countText = [&](int colorClass) {
        return window.findChild<QLabel*>(QStringLiteral("classCount%1").arg(colorClass))
            ->text()
            .section(QStringLiteral(" \u00B7 "), 0, 0);
    };
    for (int k = 0; k < 8; ++k) {
        const QLabel* swatch = window.findChild<QLabel*>(QStringLiteral("classSwatch%1").arg(k));
        ASSERT_NE(swatch, nullptr);
        const QImage shown = swatch->pixmap(Qt::ReturnByValue).toImage();
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), window.ui.lutView->classColor(k).rgb()) << k;
    }
    EXPECT_EQ(countText(0), "4096 cells");
    EXPECT_EQ(countText(3), "0 cells");

    fillPattern(window.ui.lutView->frameData());
    showCapture(window);
    window.ui.radioButton3->click();
    sendMouse(window.ui.originalImage, QEvent::MouseButtonRelease, QPointF(20, 20));
    EXPECT_EQ(countText(3), "1 cell");
    EXPECT_EQ(countText(0), "4095 cells");

    window.ui.colorCombo->setCurrentIndex(5);
    window.ui.pushButton_exchange->click();
    EXPECT_EQ(countText(3), "0 cells");
    EXPECT_EQ(countText(5), "1 cell");

    // A table written directly, as a load or a read-back does.
    std::memset(window.ui.lutView->lutData(), 7, 100);
    window.ui.lutView->renderLut();
    window.updateLutImage();
    EXPECT_EQ(countText(7), "100 cells");

    window.ui.eraseLut->click();
    EXPECT_EQ(countText(7), "0 cells");
    EXPECT_EQ(countText(0), "4096 cells");
}

// Nothing remembered: everything as it always started, the link of the
// type shown included.
TEST(WindowLastRun, FirstStartIsAsWithoutSettings)
{
    LumeyeGUI window;
    window.restoreLastRun();
    EXPECT_NE(dynamic_cast<DataLinkUSB2Dyn*>(window.link), nullptr);
    EXPECT_EQ(window.ui.comboBox_conntype->currentIndex(), 0);
    EXPECT_EQ(window.ui.comboBox_port->count(), 0);
    EXPECT_TRUE(window.ui.comboBox_port->isEnabled());
    EXPECT_FALSE(window.ui.pushButton_connect->isEnabled());  // no port to connect to yet
    EXPECT_EQ(window.ui.zoomCombo->currentIndex(), 0);
}

TEST(WindowLastRun, ConnectionTypeZoomAndGeometryComeBack)
{
    {
        LumeyeGUI window;
        window.show();
        window.ui.comboBox_conntype->setCurrentIndex(2);
        window.ui.zoomCombo->setCurrentIndex(3);
        window.resize(900, 700);
        settle();
        window.close();
    }
    LumeyeGUI window;
    window.restoreLastRun();
    EXPECT_EQ(window.ui.comboBox_conntype->currentIndex(), 2);
    EXPECT_NE(dynamic_cast<DataLinkCM5*>(window.link), nullptr);
    EXPECT_TRUE(window.ui.comboBox_port->isEnabled());
    EXPECT_FALSE(window.ui.pushButton_connect->isChecked());
    EXPECT_FALSE(window.ui.pushButton_connect->isEnabled());  // a scan comes first
    EXPECT_EQ(window.ui.zoomCombo->currentIndex(), 3);
    EXPECT_EQ(window.size(), QSize(900, 700));
}

// The remembered type is shown with its link; the first entry keeps the
// link it started with.
TEST(WindowLastRun, RememberedTypeComesWithItsLink)
{
    const struct {
        int type;
        bool (*isItsLink)(const DataLink*);
    } cases[] = {
        {0, [](const DataLink* link) { return dynamic_cast<const DataLinkUSB2Dyn*>(link) != nullptr; }},
        {1, [](const DataLink* link) { return dynamic_cast<const DataLinkRoboBuilder*>(link) != nullptr; }},
        {3, [](const DataLink* link) { return dynamic_cast<const DataLinkCM5*>(link) != nullptr; }},
    };
    for (const auto& c : cases) {
        QSettings().setValue(LumeyeGUI::CONNECTION_TYPE_KEY, c.type);
        LumeyeGUI window;
        window.restoreLastRun();
        EXPECT_EQ(window.ui.comboBox_conntype->currentIndex(), c.type);
        EXPECT_TRUE(c.isItsLink(window.link)) << c.type;
        EXPECT_TRUE(window.ui.comboBox_port->isEnabled());
    }
}

TEST(WindowLastRun, DamagedSettingsAreIgnored)
{
    for (const QVariant& port : {QVariant(QStringLiteral("three")), QVariant(-3), QVariant(100000)}) {
        QSettings settings;
        settings.setValue(LumeyeGUI::CONNECTION_TYPE_KEY, 9);
        settings.setValue(LumeyeGUI::ZOOM_KEY, QStringLiteral("big"));
        settings.setValue(LumeyeGUI::GEOMETRY_KEY, QByteArray("no geometry"));
        settings.setValue(LumeyeGUI::PORT_KEY, port);
        settings.sync();
        LumeyeGUI window;
        window.restoreLastRun();
        EXPECT_NE(dynamic_cast<DataLinkUSB2Dyn*>(window.link), nullptr);
        EXPECT_EQ(window.ui.comboBox_conntype->currentIndex(), 0);
        EXPECT_EQ(window.ui.zoomCombo->currentIndex(), 0);
        EXPECT_EQ(window.ui.comboBox_port->count(), 0) << port.toString().toStdString();
        EXPECT_FALSE(window.ui.pushButton_connect->isEnabled());
    }
}

// What saveGeometry() writes, with the window's rectangles given.
QByteArray geometryRecord(const QRect& frame, const QRect& normal)
{
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0) << quint8(0) << quint8(0)
        << qint32(800) << normal;
    return record;
}

QByteArray geometryOf(const QRect& place)
{
    LumeyeGUI window;
    window.setGeometry(place);
    return window.saveGeometry();
}

// The size and state a first start comes up with on this screen.
struct ShownSize {
    QSize size;
    bool maximized;
    bool operator==(const ShownSize& other) const { return size == other.size && maximized == other.maximized; }
};

void PrintTo(const ShownSize& shown, std::ostream* out)
{
    *out << shown.size.width() << " x " << shown.size.height() << (shown.maximized ? " maximized" : "");
}

ShownSize shownAfterRestore()
{
    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    settle();
    return {window.size(), (window.windowState() & Qt::WindowMaximized) != 0};
}

// A remembered geometry is checked like any input: a damaged record (Qt
// takes a cut one as 0 x 0) or one smaller than the content gives the
// first-start size; one off every screen ends on a screen.
TEST(WindowLastRun, UnusableGeometryGivesTheFirstStartSize)
{
    const ShownSize firstStart = shownAfterRestore();
    const QByteArray whole = geometryOf(QRect(20, 30, 700, 500));
    const struct {
        const char* name;
        QByteArray record;
    } cases[] = {
        {"zero size", geometryRecord(QRect(10, 10, 0, 0), QRect(10, 10, 0, 0))},
        {"cut short", whole.left(24)},
        {"smaller than the content", geometryOf(QRect(10, 10, 300, 200))},
    };
    for (const auto& c : cases) {
        QSettings().setValue(LumeyeGUI::GEOMETRY_KEY, c.record);
        EXPECT_EQ(shownAfterRestore(), firstStart) << c.name;
    }

    QSettings().setValue(LumeyeGUI::GEOMETRY_KEY, geometryOf(QRect(5000, 4000, 700, 500)));
    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    settle();
    EXPECT_TRUE(window.screen()->availableGeometry().intersects(window.geometry()));
}

// A geometry the content fits in comes back as it was.
TEST(WindowLastRun, UsableGeometryIsKept)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QSettings().setValue(LumeyeGUI::GEOMETRY_KEY, geometryOf(room));
    EXPECT_EQ(shownAfterRestore().size, room.size());
}

