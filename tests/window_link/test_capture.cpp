// The timer tick: what it captures and when, what it shows, and when it
// clears the settings-changed flag. The captures run in the window's camera
// session; each test waits for their outcome.
#include "camera_rig.h"

#include "datalink.h"
#include "lutview.h"

#include <cstring>

namespace {

CamBytes frameOf(LumeyeGUI& window)
{
    const unsigned char* frame = window.ui.lutView->frameData();
    return CamBytes(frame, frame + FRAME_SIZE);
}

TEST(WindowTick, WithoutLinkDoesNothing)
{
    LumeyeGUI window;
    window.timer->stop();
    window.selectConnType(-1);  // a type outside the list makes no link
    ASSERT_EQ(window.link, nullptr);
    window.ui.pushButton_sample->setChecked(true);
    window.settingsChanged = true;
    window.timerTick();
    EXPECT_TRUE(window.settingsChanged);
    EXPECT_TRUE(window.ui.pushButton_sample->isChecked());
}

TEST_F(WindowOnCamera, SampleCapturesOnceAndShowsTheFrame)
{
    startCamera(20, USB2DYN);
    window.ui.status->setText("previous");
    window.settingsChanged = true;
    window.ui.pushButton_sample->click();
    EXPECT_TRUE(window.ui.pushButton_sample->isChecked());
    cam().clearWireLog();

    tick(window);
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 1);
    EXPECT_EQ(frameOf(window), cam().lastFrame());
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_EQ(shownImage(window.ui.originalImage), renderedFrame(window.ui.lutView));
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
    EXPECT_EQ(window.ui.status->text(), "previous");
    EXPECT_FALSE(window.settingsChanged);

    tick(window);
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 1);
}

// A setting changed while the picture is on its way stays pending for the
// next tick to write.
TEST_F(WindowOnCamera, SettingChangedDuringTheCaptureStaysPending)
{
    CamSimOptions slow;
    slow.paceBaud = 200000;  // the picture takes about 0.1 s
    startCamera(20, USB2DYN, slow);
    window.ui.pushButton_sample->setChecked(true);
    window.timerTick();
    ASSERT_TRUE(window.session->busy());
    window.ui.gain->setValue(0x22);
    ASSERT_TRUE(waitForSession(window));
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(window.settingsChanged);
}

// Every link fills the frame in the same layout.
TEST_F(WindowOnCamera, SampleThroughEachLinkGivesTheCameraFrame)
{
    for (int type : {RBC, CM5, DIRECT}) {
        SCOPED_TRACE(type);
        startCamera(20, type);
        window.ui.pushButton_sample->setChecked(true);
        tick(window);
        EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
        EXPECT_EQ(frameOf(window), cam().lastFrame());
    }
}

// The stream's pictures come one after the other for as long as it is on;
// every picture of the camera is the same here, so the one shown can be
// compared whenever.
CamSimOptions fixedScene()
{
    CamSimOptions options;
    options.fixedScene = true;
    return options;
}

TEST_F(WindowOnCamera, StreamCapturesOnlyFromModel20)
{
    for (int model : {30, 15, 20}) {
        SCOPED_TRACE(model);
        startCamera(model, USB2DYN, fixedScene());
        window.ui.pushButton_stream->setChecked(true);
        tick(window);
        tick(window);
        if (model == 20) {
            EXPECT_TRUE(waitForEvents([this] { return countPacket(cam().bytesIn(), CAPTURE_PACKET) >= 2; }));
            EXPECT_TRUE(waitForEvents([this] { return !window.ui.streamRate->isHidden(); })) << "two frames shown";
        } else {
            EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 0);
        }
        EXPECT_TRUE(window.ui.pushButton_stream->isChecked());
    }
    EXPECT_EQ(frameOf(window), cam().lastFrame());
}

TEST_F(WindowOnCamera, StreamAfterDisconnectRedrawsTheUnchangedFrame)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_stream->setChecked(true);
    tick(window);
    ASSERT_TRUE(waitForEvents([this] { return !shownImage(window.ui.originalImage).isNull(); }));
    disconnectWindow(window);
    const CamBytes frame = frameOf(window);
    window.ui.originalImage->clear();
    window.ui.overlayImage->clear();
    cam().clearWireLog();

    tick(window);
    EXPECT_TRUE(cam().bytesIn().empty());
    EXPECT_EQ(frameOf(window), frame);
    EXPECT_EQ(shownImage(window.ui.originalImage), renderedFrame(window.ui.lutView));
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
    EXPECT_EQ(window.ui.status->text(), "Port Closed");
}

TEST_F(WindowOnCamera, FailedSampleKeepsSettingsChanged)
{
    startCamera(20, USB2DYN);
    disconnectWindow(window);  // the capture then fails at once
    std::memset(window.ui.lutView->frameData(), 0x5A, FRAME_SIZE);
    window.ui.pushButton_sample->setChecked(true);
    window.settingsChanged = true;

    tick(window);
    EXPECT_EQ(window.ui.status->text(), "Error Capturing the Image!");
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(window.settingsChanged);
    EXPECT_EQ(frameOf(window), CamBytes(FRAME_SIZE, 0x5A));
    EXPECT_TRUE(shownImage(window.ui.originalImage).isNull());
}

TEST_F(WindowOnCamera, StreamAndSampleBothCaptureInOneTick)
{
    startCamera(20, USB2DYN, fixedScene());
    window.ui.pushButton_stream->setChecked(true);
    window.ui.pushButton_sample->setChecked(true);
    cam().clearWireLog();
    tick(window);
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(waitForEvents([this] { return countPacket(cam().bytesIn(), CAPTURE_PACKET) >= 2; }));
    EXPECT_TRUE(window.ui.pushButton_stream->isChecked());
    EXPECT_EQ(frameOf(window), cam().lastFrame());
}

}  // namespace
