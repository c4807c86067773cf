// The timer tick: what it captures and when, what it shows, and when it
// clears the settings-changed flag.
#include "camera_rig.h"

#include "datalink.h"
#include "lutview.h"

#include <cstring>

namespace {

// Returns a copy, so a frame kept from before a tick can be compared with the view's buffer after
// it.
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
    // Both a requested sample and a pending change are set up, so a tick that went on without a
    // link would show by clearing one of them.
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
    // Drops the traffic of connecting, so that the count below covers the tick alone.
    cam().clearWireLog();

    window.timerTick();
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 1);
    EXPECT_EQ(frameOf(window), cam().lastFrame());
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_EQ(shownImage(window.ui.originalImage), renderedFrame(window.ui.lutView));
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
    // A successful capture leaves the status line alone; only the failure case further down
    // expects a new text.
    EXPECT_EQ(window.ui.status->text(), "previous");
    EXPECT_FALSE(window.settingsChanged);

    // The first tick released the button, so the second has nothing to capture and the count stays
    // at 1.
    window.timerTick();
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 1);
}

// Every link fills the frame in the same layout.
TEST_F(WindowOnCamera, SampleThroughEachLinkGivesTheCameraFrame)
{
    // Each pass disconnects and starts a fresh emulator. The frames are compared rather than the
    // packets, because the CM5 link requests its picture with a packet other than CAPTURE_PACKET.
    for (int type : {RBC, CM5, DIRECT}) {
        SCOPED_TRACE(type);
        startCamera(20, type);
        window.ui.pushButton_sample->setChecked(true);
        window.timerTick();
        EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
        EXPECT_EQ(frameOf(window), cam().lastFrame());
    }
}

TEST_F(WindowOnCamera, StreamCapturesOnlyFromModel20)
{
    // Model 20 comes last so that the camera left after the loop is one that has captured, which
    // the final frame comparison needs. The new emulator of each pass also starts its own wire
    // log, so two ticks count as 2 and not as a running total.
    for (int model : {30, 15, 20}) {
        SCOPED_TRACE(model);
        startCamera(model, USB2DYN);
        window.ui.pushButton_stream->setChecked(true);
        window.timerTick();
        window.timerTick();
        EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), model == 20 ? 2 : 0);
        EXPECT_TRUE(window.ui.pushButton_stream->isChecked());
    }
    EXPECT_EQ(frameOf(window), cam().lastFrame());
}

TEST_F(WindowOnCamera, StreamAfterDisconnectRedrawsTheUnchangedFrame)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_stream->setChecked(true);
    window.timerTick();
    const CamBytes frame = frameOf(window);
    disconnectWindow(window);
    // With the labels emptied, any picture found below must have been drawn by the next tick.
    window.ui.originalImage->clear();
    window.ui.overlayImage->clear();
    cam().clearWireLog();

    window.timerTick();
    EXPECT_TRUE(cam().bytesIn().empty());
    EXPECT_EQ(frameOf(window), frame);
    EXPECT_EQ(shownImage(window.ui.originalImage), renderedFrame(window.ui.lutView));
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
    // Streaming with the port closed reports no capture error, unlike a sample, so the text from
    // disconnecting remains.
    EXPECT_EQ(window.ui.status->text(), "Port Closed");
}

TEST_F(WindowOnCamera, FailedSampleKeepsSettingsChanged)
{
    startCamera(20, USB2DYN);
    disconnectWindow(window);  // the capture then fails at once
    // The fill value marks the buffer: a failed capture that wrote even part of a frame would
    // break the comparison below.
    std::memset(window.ui.lutView->frameData(), 0x5A, FRAME_SIZE);
    window.ui.pushButton_sample->setChecked(true);
    window.settingsChanged = true;

    window.timerTick();
    EXPECT_EQ(window.ui.status->text(), "Error Capturing the Image!");
    // The button is released even on failure, so the next tick does not retry, while the settings
    // change stays pending.
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(window.settingsChanged);
    EXPECT_EQ(frameOf(window), CamBytes(FRAME_SIZE, 0x5A));
    EXPECT_TRUE(shownImage(window.ui.originalImage).isNull());
}

TEST_F(WindowOnCamera, StreamAndSampleBothCaptureInOneTick)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_stream->setChecked(true);
    window.ui.pushButton_sample->setChecked(true);
    cam().clearWireLog();
    window.timerTick();
    // One capture is for the stream and one for the sample. The view ends up with the later frame,
    // and only the sample button is released, so streaming continues.
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 2);
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    EXPECT_TRUE(window.ui.pushButton_stream->isChecked());
    EXPECT_EQ(frameOf(window), cam().lastFrame());
}

}  // namespace
