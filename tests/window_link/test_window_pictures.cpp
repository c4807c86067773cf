// The pictures the window trains on and draws the camera's results on,
// against the camera emulator's moving scene: a press over a camera image
// holds the picture under it while the stream goes on, and a drag applies
// to that picture; Live results read the camera's regions after every
// picture of the stream and draw them on it; a single result is drawn on a
// picture taken right after it where the link is quick, and elsewhere says
// how old its picture is; the label beside Flash LUT tells whether the
// camera holds the table being edited.
#include "camera_rig.h"
#include "mouse_events.h"

#include "camsim_scene.h"
#include "lutcolor.h"
#include "lutview.h"
#include "resultdrawing.h"
#include "tablehistory.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const CamBytes FIND_REGIONS_PACKET = {0x78, 0xFF, 0xFF, 0x64, 0x02, 0x0E, 0x8B};

// A table in which the orange ball is Color 2 and the blue box Color 6, so
// that the camera finds regions in every picture.
CamBytes ballAndBoxTable()
{
    CamBytes table(LUT_SIZE, 0);
    const std::vector<SceneObject> objects = camsim_scene_objects(0, 1);
    table[size_t(lutIndex(objects[0].y, objects[0].cr, objects[0].cb))] = 2;
    table[size_t(lutIndex(objects[1].y, objects[1].cr, objects[1].cb))] = 6;
    return table;
}

// The cells of a frame's pixels inside a rectangle.
std::set<int> cellsIn(const QByteArray& frame, const QRect& pixels)
{
    std::set<int> cells;
    forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.constData()), [&](int x, int y, int cell) {
        if (pixels.contains(x, y))
            cells.insert(cell);
    });
    return cells;
}

// The orange ball's pixels in a frame, less their outer ring: a rectangle
// whose pixels all hold the ball's own cell.
QRect ballInside(const QByteArray& frame)
{
    const SceneObject ball = camsim_scene_objects(0, 1)[0];
    const int ballCell = lutIndex(ball.y, ball.cr, ball.cb);
    QRect box;
    forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.constData()), [&](int x, int y, int cell) {
        if (cell == ballCell)
            box = box.united(QRect(x, y, 1, 1));
    });
    const int inset = box.width() / 4;
    return box.adjusted(inset, inset, -inset, -inset);
}

// A frame painted as the window paints its pictures, with the regions
// drawn on it as the window draws them.
QImage regionsOn(const QByteArray& frame, const RegionTable& table, const LUTView& colors)
{
    LUTView painter;
    std::memcpy(painter.frameData(), frame.constData(), FRAME_SIZE);
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    painter.renderFrame(image);
    QPixmap pixmap = QPixmap::fromImage(image);
    drawRegions(pixmap, table, *colors.model());
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

int regionsIn(const RegionTable& table)
{
    int count = 0;
    for (int k = 1; k < 16; ++k)
        count += table.entry[k].tag != 0;
    return count;
}

// 'C' for each capture and 'R' for each region trigger, in the order the
// camera received them.
std::string captureAndRegionOrder(const CamBytes& bytes)
{
    std::vector<std::pair<long, char>> found;
    for (const auto& [packet, mark] : {std::make_pair(CAPTURE_PACKET, 'C'), std::make_pair(FIND_REGIONS_PACKET, 'R')}) {
        auto at = bytes.begin();
        while ((at = std::search(at, bytes.end(), packet.begin(), packet.end())) != bytes.end()) {
            found.emplace_back(at - bytes.begin(), mark);
            at += long(packet.size());
        }
    }
    std::sort(found.begin(), found.end());
    std::string order;
    for (const auto& one : found)
        order += one.second;
    return order;
}

class WindowPictures : public WindowOnCamera {
protected:
    QByteArray shownFrame()
    {
        return QByteArray(reinterpret_cast<const char*>(window.ui.lutView->frameData()), FRAME_SIZE);
    }
    // Counts the stream's pictures and keeps the last, each once the window
    // has had it.
    void followStream()
    {
        QObject::connect(window.session, &CameraSession::streamed, &window,
                         [this](const CameraOutcome& outcome, const QByteArray& frame) {
                             if (!outcome.ok)
                                 return;
                             ++streamedPictures;
                             lastStreamed = frame;
                         });
    }
    void startStream()
    {
        window.ui.pushButton_stream->click();
        window.timerTick();
        ASSERT_TRUE(window.session->streaming());
    }
    void stopStream()
    {
        window.ui.pushButton_stream->click();
        EXPECT_TRUE(waitForSession(window));
    }
    static void mouse(QWidget* view, QEvent::Type type, QPoint pixel, Qt::MouseButtons held,
                      Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        sendMouseEvent(view, type, static_cast<PixelImageView*>(view)->pixelCentre(pixel), button, held, keys);
    }
    void click(QWidget* view, QPoint pixel)
    {
        mouse(view, QEvent::MouseButtonPress, pixel, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, pixel, Qt::NoButton);
    }
    QString resultNote() { return window.findChild<QLabel*>("resultNote")->text(); }

    int streamedPictures = 0;
    QByteArray lastStreamed;
};

// The picture under the press stays while three more come; the drag (with
// Alt, every pixel's cell) adds the cells of that picture, not of the one
// in when the button went up, and then the latest picture shows.
TEST_F(WindowPictures, DragDuringAStreamTakesThePictureUnderThePress)
{
    startCamera(20, USB2DYN);
    followStream();
    window.ui.radioButton2->click();
    startStream();
    ASSERT_TRUE(waitForEvents([this] { return streamedPictures >= 2; }));

    // The inside of the orange ball as the picture shows it: the ball moves
    // from picture to picture, so later ones show other cells there.
    const QRect rectangle = ballInside(shownFrame());
    ASSERT_FALSE(rectangle.isEmpty());
    CamImageView* view = window.ui.originalImage;
    mouse(view, QEvent::MouseButtonPress, rectangle.topLeft(), Qt::LeftButton);
    const QByteArray held = shownFrame();
    const QImage heldImage = shownImage(view);
    const std::set<int> heldCells = cellsIn(held, rectangle);
    bool changedWhileHeld = false;
    const QMetaObject::Connection watch = QObject::connect(
        window.session, &CameraSession::streamed, &window, [&] {
            changedWhileHeld = changedWhileHeld || shownFrame() != held || shownImage(view) != heldImage;
        });
    const int atPress = streamedPictures;
    ASSERT_TRUE(waitForEvents([&] { return streamedPictures >= atPress + 3; }));
    mouse(view, QEvent::MouseMove, rectangle.center(), Qt::LeftButton, Qt::AltModifier);
    mouse(view, QEvent::MouseMove, rectangle.bottomRight(), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(waitForEvents([&] { return cellsIn(lastStreamed, rectangle) != heldCells; }))
        << "the ball should have moved";
    mouse(view, QEvent::MouseButtonRelease, rectangle.bottomRight(), Qt::NoButton, Qt::AltModifier);
    QObject::disconnect(watch);
    EXPECT_FALSE(changedWhileHeld) << "the picture changed under the mouse";

    const unsigned char* lut = window.ui.lutView->lutData();
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        EXPECT_EQ(lut[cell], heldCells.count(cell) ? 2 : 0) << "cell " << cell;
    EXPECT_EQ(window.ui.status->text(), QString("Add %1 pixels to Color 2").arg(rectangle.width() * rectangle.height()));

    // Once the button is up the latest picture shows, and the stream went on.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownFrame(), lastStreamed);
    EXPECT_NE(shownFrame(), held);
    EXPECT_EQ(shownImage(view), renderedFrame(window.ui.lutView));
    const int atRelease = streamedPictures;
    ASSERT_TRUE(waitForEvents([&] { return streamedPictures > atRelease && shownFrame() == lastStreamed; }));
    stopStream();
}

// With Live results on, the stream reads the camera's regions after each
// picture: on the wire a capture and a region trigger take turns, and the
// result shows the last regions drawn on the picture taken just before
// them, listed in the table, with their rate beside it.
TEST_F(WindowPictures, LiveResultsReadRegionsAfterEachPicture)
{
    startCamera(20, USB2DYN);
    cam().setLut(ballAndBoxTable());
    std::vector<std::pair<QByteArray, RegionTable>> live;
    QObject::connect(window.session, &CameraSession::liveRegionsRead, &window,
                     [&live](const CameraOutcome& outcome, const RegionTable& table, const QByteArray& frame) {
                         if (outcome.ok)
                             live.emplace_back(frame, table);
                     });
    ASSERT_TRUE(window.ui.liveResults->isEnabled());
    window.ui.liveResults->click();
    cam().clearWireLog();
    startStream();
    ASSERT_TRUE(waitForEvents([&] { return live.size() >= 4 && resultNote().contains("results/s"); }));
    EXPECT_TRUE(QRegularExpression("^Live: \\d+\\.\\d results/s$").match(resultNote()).hasMatch())
        << resultNote().toStdString();
    const auto& [frame, table] = live.back();
    ASSERT_GT(regionsIn(table), 0) << "the camera found the ball and the box";
    EXPECT_EQ(shownImage(window.ui.resultImage), regionsOn(frame, table, *window.ui.lutView));
    EXPECT_EQ(window.ui.regionTable->rowCount(), regionsIn(table));
    // The same regions over the camera image and the overlay, with the
    // picture they were found in.
    EXPECT_EQ(window.ui.originalImage->marks().size(), regionsIn(table));
    EXPECT_EQ(window.ui.overlayImage->marks().size(), regionsIn(table));
    stopStream();
    EXPECT_EQ(resultNote(), "");

    const std::string order = captureAndRegionOrder(cam().bytesIn());
    ASSERT_GE(order.size(), 8u) << order;
    EXPECT_EQ(order[0], 'C') << order;
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NE(order[i], order[i - 1]) << "position " << i << " of " << order;

    // Switched off, the stream takes pictures only. A result the stop did
    // not catch comes before the next stream's first picture.
    window.ui.liveResults->click();
    followStream();
    startStream();
    ASSERT_TRUE(waitForEvents([this] { return streamedPictures >= 1; }));
    const int before = int(live.size());
    cam().clearWireLog();
    ASSERT_TRUE(waitForEvents([this] { return streamedPictures >= 4; }));
    stopStream();
    // Pictures without regions of their own take the old ones off them.
    EXPECT_TRUE(window.ui.originalImage->marks().isEmpty());
    EXPECT_TRUE(window.ui.overlayImage->marks().isEmpty());
    EXPECT_EQ(countPacket(cam().bytesIn(), FIND_REGIONS_PACKET), 0);
    EXPECT_EQ(int(live.size()), before);
}

// On USB2Dynamixel a picture takes about 0.2 s: the window takes one right
// after Region and draws the regions on it; it is the newest picture shown
// too.
TEST_F(WindowPictures, RegionOnAQuickLinkDrawsOnAFreshPicture)
{
    startCamera(20, USB2DYN);
    cam().setLut(ballAndBoxTable());
    window.ui.pushButton_sample->click();
    tick(window);
    const QByteArray sampled = shownFrame();
    RegionTable found{};
    QByteArray picture;
    QObject::connect(window.session, &CameraSession::regionsRead, &window,
                     [&](const CameraOutcome&, const RegionTable& table, const QString&, const QByteArray& frame) {
                         found = table;
                         picture = frame;
                     });
    cam().clearWireLog();

    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(captureAndRegionOrder(cam().bytesIn()), "RC");
    ASSERT_EQ(picture.size(), FRAME_SIZE);
    EXPECT_EQ(shownFrame(), picture);
    EXPECT_NE(picture, sampled);
    ASSERT_GT(regionsIn(found), 0);
    EXPECT_EQ(shownImage(window.ui.resultImage), regionsOn(picture, found, *window.ui.lutView));
    EXPECT_EQ(resultNote(), "picture taken right after these results");
    EXPECT_TRUE(window.ui.status->text().startsWith("msg:")) << window.ui.status->text().toStdString();
}

// Behind the controllers a picture takes seconds: the result is drawn on
// the picture shown and the note says how much older that picture is.
struct SlowLink {
    const char* name;
    int type;
};

void PrintTo(const SlowLink& c, std::ostream* out) { *out << c.name; }

class SlowLinkResults : public WindowPictures, public ::testing::WithParamInterface<SlowLink> {};

TEST_P(SlowLinkResults, SayHowOldTheirPictureIs)
{
    startCamera(20, GetParam().type);
    cam().setLut(ballAndBoxTable());
    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(resultNote(), "no picture taken yet");

    window.ui.pushButton_sample->click();
    tick(window);
    const QByteArray sampled = shownFrame();
    QTest::qWait(1100);
    RegionTable found{};
    QObject::connect(window.session, &CameraSession::regionsRead, &window,
                     [&](const CameraOutcome&, const RegionTable& table) { found = table; });
    cam().clearWireLog();
    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));

    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 0);
    EXPECT_EQ(shownFrame(), sampled);
    EXPECT_EQ(shownImage(window.ui.resultImage), regionsOn(sampled, found, *window.ui.lutView));
    const QRegularExpressionMatch age =
        QRegularExpression("^picture taken (\\d+(\\.\\d)?) s before these results$").match(resultNote());
    ASSERT_TRUE(age.hasMatch()) << resultNote().toStdString();
    EXPECT_GE(age.captured(1).toDouble(), 1.0);
    EXPECT_LT(age.captured(1).toDouble(), 60.0);

    window.ui.buttonGriding->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_TRUE(resultNote().startsWith("picture taken ")) << resultNote().toStdString();
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 0);
}

const SlowLink SLOW_LINKS[] = {{"RBC", RBC}, {"CM510", CM510}};

INSTANTIATE_TEST_SUITE_P(EachSlowLink, SlowLinkResults, ::testing::ValuesIn(SLOW_LINKS),
                         [](const ::testing::TestParamInfo<SlowLink>& info) { return std::string(info.param.name); });

// Unknown until this connection flashes or reads the whole table; an edit
// makes the two differ, an undo back to the flashed table makes them the
// same again; a new connection forgets.
TEST_F(WindowPictures, TableStateFollowsFlashEditUndoAndRead)
{
    const QLabel* state = window.ui.cameraTableState;
    EXPECT_EQ(state->text(), "Camera: unknown table");
    // The room the label asks of the layout is that of its longest text
    // in every state, so the connection column never moves.
    const auto room = [state] { return state->sizeHint().expandedTo(state->minimumSize()).width(); };
    const int startRoom = room();
    startCamera(20, USB2DYN);
    EXPECT_EQ(state->text(), "Camera: unknown table");
    window.ui.pushButton_sample->click();
    tick(window);
    window.ui.radioButton1->click();
    click(window.ui.originalImage, QPoint(30, 45));
    ASSERT_EQ(window.history->stack()->count(), 1);
    EXPECT_EQ(state->text(), "Camera: unknown table");

    window.ui.WriteLUT->click();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_EQ(cam().lut(), editorTable(window));
    EXPECT_EQ(state->text(), "Camera: this table");

    window.ui.radioButton3->click();
    click(window.ui.originalImage, QPoint(80, 25));
    ASSERT_EQ(window.history->stack()->count(), 2);
    EXPECT_EQ(state->text(), "Camera: other table");
    window.ui.pushButton_undo->click();
    EXPECT_EQ(state->text(), "Camera: this table");
    window.ui.pushButton_redo->click();
    EXPECT_EQ(state->text(), "Camera: other table");

    cam().setLut(tablePattern(3));
    window.ui.readLUT->click();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_EQ(editorTable(window), tablePattern(3));
    EXPECT_EQ(state->text(), "Camera: this table");
    window.ui.pushButton_undo->click();
    EXPECT_EQ(state->text(), "Camera: other table");

    EXPECT_EQ(room(), startRoom) << "other table";
    window.ui.pushButton_redo->click();
    EXPECT_EQ(state->text(), "Camera: this table");
    EXPECT_EQ(room(), startRoom) << "this table";

    disconnectWindow(window);
    EXPECT_EQ(state->text(), "Camera: unknown table");
    connectWindow(window, USB2DYN);
    EXPECT_EQ(state->text(), "Camera: unknown table");
}

// A flash cancelled part-way leaves part of each table in the camera.
TEST_F(WindowPictures, CancelledFlashLeavesTheTableUnknown)
{
    startCamera(20, USB2DYN, slowCamera());
    window.ui.WriteLUT->click();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_EQ(window.ui.cameraTableState->text(), "Camera: this table");
    window.ui.eraseLut->click();
    window.ui.radioButton1->click();
    std::fill(window.ui.lutView->lutData(), window.ui.lutView->lutData() + 100, 1);
    window.history->record("Test edit");
    window.updateLutImage();
    ASSERT_EQ(window.ui.cameraTableState->text(), "Camera: other table");

    CancelWhenShown cancel(window);
    window.ui.WriteLUT->click();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_TRUE(cancel.cancelled);
    EXPECT_EQ(window.ui.status->text(), "LUT Write Aborted");
    EXPECT_EQ(window.ui.cameraTableState->text(), "Camera: unknown table");
}

}  // namespace
