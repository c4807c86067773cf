// The window stays live while the camera works: events keep coming during
// a slow capture, keys act before it ends, Cancel and Esc end it long
// before the camera would, and the next operation works; the stream runs
// picture after picture at the line's pace; closing in the middle of a
// flash asks about the table and leaves the port closed; a camera that
// vanishes while nothing runs is noticed too. The emulator answers at the
// line's own speed here, as a camera would.
#include "camera_rig.h"

#include "bus_hal.h"
#include "datalink.h"
#include "dialog_answer.h"
#include "lutview.h"
#include "tablehistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Ten bits a byte on the wire.
double wireSeconds(size_t bytes, int baud)
{
    return double(bytes) * 10.0 / baud;
}

const int CM5_BAUD = 57600;
const int USB2DYN_BAUD = 1000000;

// Answers at the speed the port is set to.
CamSimOptions atLineSpeed()
{
    CamSimOptions options;
    options.paceBaud = -1;
    return options;
}

class LiveWindow : public WindowOnCamera {
protected:
    // Bytes the camera has sent so far.
    size_t sentByCamera() { return cam().bytesOut().size(); }

    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    }
};

// A timer of the test keeps firing all through a capture of 3.3 s, and a
// key pressed meanwhile (Ctrl+Z) takes back an edit before the picture is
// in.
TEST_F(LiveWindow, SlowCaptureLeavesEventsAndKeysGoing)
{
    startCamera(20, CM5, atLineSpeed());
    showActive();
    window.ui.eraseLut->click();  // a step to undo
    window.ui.radioButton1->click();
    std::fill(window.ui.lutView->lutData(), window.ui.lutView->lutData() + 10, 1);
    window.history->record("Test edit");
    const CamBytes edited = editorTable(window);

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> beats;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { beats.push_back(clock.elapsed()); });
    beat.start(20);
    const size_t before = sentByCamera();
    window.ui.pushButton_sample->setChecked(true);
    window.timerTick();
    ASSERT_EQ(window.session->operation(), CameraSession::Operation::Capturing);

    ASSERT_TRUE(waitForEvents([&] { return sentByCamera() > before + 2000; }));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(editorTable(window), edited) << "the undo acted at once";
    EXPECT_EQ(window.session->operation(), CameraSession::Operation::Capturing) << "before the capture ended";
    EXPECT_LT(sentByCamera(), before + FRAME_SIZE);

    ASSERT_TRUE(waitForSession(window));
    beat.stop();
    EXPECT_EQ(CamBytes(window.ui.lutView->frameData(), window.ui.lutView->frameData() + FRAME_SIZE), cam().lastFrame());
    ASSERT_GE(beats.size(), 2u);
    qint64 longestGap = 0;
    for (size_t i = 1; i < beats.size(); ++i)
        longestGap = std::max(longestGap, beats[i] - beats[i - 1]);
    EXPECT_LT(double(longestGap) / 1000.0, wireSeconds(FRAME_SIZE, CM5_BAUD) / 2)
        << "no gap near the capture's length";
}

struct CancelCase {
    const char* name;
    bool escape;  // the key, else the button
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class CancelledCapture : public LiveWindow, public ::testing::WithParamInterface<CancelCase> {};

// Cancelled as soon as the window shows the operation: the window is idle
// again while the camera is still far from done with its picture, says so,
// and the next capture gives the camera's picture.
TEST_P(CancelledCapture, EndsLongBeforeThePictureAndTheNextOneWorks)
{
    startCamera(20, CM5, atLineSpeed());
    showActive();
    const CamBytes frameBefore(window.ui.lutView->frameData(), window.ui.lutView->frameData() + FRAME_SIZE);
    const size_t before = sentByCamera();
    size_t sentWhenIdle = 0;
    QObject::connect(window.session, &CameraSession::operationChanged, &window, [&] {
        if (window.session->operation() == CameraSession::Operation::None && sentWhenIdle == 0)
            sentWhenIdle = sentByCamera();
    });
    window.ui.pushButton_sample->setChecked(true);
    window.timerTick();
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.operationStrip->isHidden(); }));
    EXPECT_EQ(window.ui.operationLabel->text(), "Capturing Image...");
    const size_t sentAtPress = sentByCamera();
    if (GetParam().escape)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        window.ui.operationCancel->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_LT(sentWhenIdle - sentAtPress, (before + FRAME_SIZE - sentAtPress) / 4)
        << "idle within a small part of the rest of the picture's wire time";

    EXPECT_EQ(window.ui.status->text(), "Capture cancelled");
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(window.ui.operationStrip->isHidden());
    EXPECT_LT(sentWhenIdle, before + FRAME_SIZE / 2) << "idle long before the camera was done";
    EXPECT_EQ(CamBytes(window.ui.lutView->frameData(), window.ui.lutView->frameData() + FRAME_SIZE), frameBefore);
    EXPECT_TRUE(window.ui.buttonRegion->isEnabled());

    window.ui.pushButton_sample->setChecked(true);
    tick(window);
    EXPECT_EQ(window.ui.status->text(), "Capture cancelled") << "a successful capture says nothing";
    EXPECT_EQ(CamBytes(window.ui.lutView->frameData(), window.ui.lutView->frameData() + FRAME_SIZE), cam().lastFrame());
}

INSTANTIATE_TEST_SUITE_P(ByButtonAndKey, CancelledCapture,
                         ::testing::Values(CancelCase{"CancelButton", false}, CancelCase{"EscapeKey", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// The camera still sends the rest of a cancelled picture; the operation
// asked next drains it first, and a Cancel stops that drain too: the window
// is idle at once again, and the operation after works on a clear line.
TEST_F(LiveWindow, OperationWaitingForTheLineToClearCancelsAtOnce)
{
    startCamera(20, CM5, atLineSpeed());
    const size_t before = sentByCamera();
    const CamBytes cameraTable = cam().lut();
    CancelWhenShown canceller(window);
    window.ui.pushButton_sample->setChecked(true);
    window.timerTick();
    ASSERT_TRUE(waitForEvents([&] { return canceller.cancelled && !window.session->busy(); }));
    EXPECT_EQ(window.ui.status->text(), "Capture cancelled");

    window.ui.WriteLUT->click();
    ASSERT_EQ(window.session->operation(), CameraSession::Operation::WritingLut);
    window.ui.operationCancel->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "LUT Write Aborted");
    EXPECT_LT(sentByCamera(), before + FRAME_SIZE) << "idle while the camera still sends its picture";
    EXPECT_EQ(cam().lut(), cameraTable) << "nothing of the table went out";

    window.ui.pushButton_sample->setChecked(true);
    tick(window);
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_EQ(CamBytes(window.ui.lutView->frameData(), window.ui.lutView->frameData() + FRAME_SIZE), cam().lastFrame());
}

// While an operation runs, the controls that would start another are off
// and say why; the table, the tabs and the zoom still work.
TEST_F(LiveWindow, OtherCameraControlsWaitWhileTheRestWorks)
{
    startCamera(20, CM5, atLineSpeed());
    window.ui.pushButton_sample->setChecked(true);
    window.timerTick();
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.operationStrip->isHidden(); }));
    for (QWidget* control : {static_cast<QWidget*>(window.ui.buttonRegion), static_cast<QWidget*>(window.ui.WriteLUT),
                             static_cast<QWidget*>(window.ui.readLUT), static_cast<QWidget*>(window.ui.pushButton_connect),
                             static_cast<QWidget*>(window.ui.pushButton_checkcamera)}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(control->toolTip().contains("Capturing Image is under way")) << control->toolTip().toStdString();
    }
    EXPECT_TRUE(window.ui.eraseLut->isEnabled());
    window.ui.lutView->lutData()[5] = 3;
    window.ui.eraseLut->click();
    EXPECT_EQ(window.ui.lutView->lutData()[5], 0);
    window.ui.tabWidget->setCurrentIndex(0);
    EXPECT_EQ(window.ui.tabWidget->currentIndex(), 0);
    window.ui.zoomCombo->setCurrentIndex(2);
    EXPECT_EQ(window.ui.originalImage->minimumWidth(), 2 * FRAME_WIDTH);

    window.ui.operationCancel->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_TRUE(window.ui.buttonRegion->isEnabled());
    EXPECT_FALSE(window.ui.buttonRegion->toolTip().contains('\n'));
}

// The stream asks for the next picture as soon as one is in: the camera's
// log shows its capture commands one picture's wire time apart, not one
// timer tick (300 ms, half as much again) apart.
TEST_F(LiveWindow, StreamRunsPictureAfterPictureAtTheLinesPace)
{
    startCamera(20, USB2DYN, atLineSpeed());
    cam().clearWireLog();
    window.ui.pushButton_stream->setChecked(true);
    tick(window);
    const int pictures = 8;
    ASSERT_TRUE(waitForEvents([this] { return countPacket(cam().bytesIn(), CAPTURE_PACKET) >= pictures + 1; }));
    window.ui.pushButton_stream->setChecked(false);

    // When each capture command reached the camera.
    std::vector<double> commands;
    CamBytes in;
    for (const CamWireChunk& chunk : cam().wireLog()) {
        if (chunk.out)
            continue;
        in.insert(in.end(), chunk.bytes.begin(), chunk.bytes.end());
        while (countPacket(in, CAPTURE_PACKET) > int(commands.size()))
            commands.push_back(chunk.seconds);
    }
    ASSERT_GE(commands.size(), size_t(pictures + 1));
    std::vector<double> apart;
    for (size_t i = 1; i < commands.size(); ++i)
        apart.push_back(commands[i] - commands[i - 1]);
    std::sort(apart.begin(), apart.end());
    const double wire = wireSeconds(FRAME_SIZE + CAPTURE_PACKET.size(), USB2DYN_BAUD);
    const double median = apart[apart.size() / 2];
    EXPECT_LT(median, wire * 1.25) << "median " << median << " s against " << wire << " s on the wire";
}

// Closing in the middle of a flash stops it, asks about the unsaved table
// as ever, and the port ends up closed.
TEST_F(LiveWindow, ClosingDuringAFlashAsksAndClosesThePort)
{
    startCamera(20, USB2DYN, slowCamera());
    const CamBytes table = tablePattern(9);
    std::copy(table.begin(), table.end(), window.ui.lutView->lutData());
    window.history->record("Test table");
    ASSERT_TRUE(window.history->unsaved());
    window.show();
    window.ui.WriteLUT->click();
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.operationStrip->isHidden(); }));

    DialogAnswer answer(QString(), QString(), QMessageBox::Discard);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(answer.questions.size(), 1);
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Port Closed");
    EXPECT_FALSE(window.link->portOpen);
    const unsigned char probe = 'x';
    EXPECT_LT(bus_hal_tx(&probe, 1), 0) << "no port open";
    EXPECT_NE(cam().lut(), table) << "the flash was stopped";
    EXPECT_TRUE(waitUntil([this] { return !cam().inLutMode(); }, 10000)) << "and ended cleanly";
}

// Connected with nothing to do: the timer's look finds the camera gone.
TEST_F(LiveWindow, VanishedCameraIsNoticedWhileNothingRuns)
{
    startCamera(20, USB2DYN);
    window.timer->start(300);
    camera->cam.stop();
    camera->pty.hangUp();
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.pushButton_connect->isChecked(); }));
    EXPECT_EQ(window.ui.status->text(), "Connection lost: COM3");
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_TRUE(window.ui.comboBox_port->isEnabled());
}

}  // namespace
