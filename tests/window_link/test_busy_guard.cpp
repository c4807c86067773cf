// While a camera operation runs in the window's camera session, the timer
// keeps ticking; none of the ticks may ask the session for anything more.
// Each test makes every tick want the camera (pending settings, streaming)
// and lets the timer run fast during a long operation.
#include "camera_rig.h"

#include "datalink.h"
#include "lutview.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Writes = std::vector<CamRegisterWrite>;

class BusyWindow : public WindowOnCamera {
protected:
    // Connected with Auto Update Settings on and a change pending, so that
    // any tick would write the settings.
    void connectWithPendingChange(int type, CamSimOptions options = CamSimOptions())
    {
        startCamera(20, type, options);
        window.ui.autoUpdateSettings->setChecked(true);
        ASSERT_TRUE(waitForSession(window));
        window.ui.gain->setValue(0x21);
        ASSERT_TRUE(window.settingsChanged);
        cam().clearRegisterWrites();
        cam().clearWireLog();
    }
    void runTimerFast()
    {
        window.timer->start(10);
    }
    // Waits for the operation's end and stops the timer right there, before
    // any tick after it.
    void waitStoppingTimer()
    {
        QObject::connect(window.session, &CameraSession::operationChanged, window.timer, [this] {
            if (window.session->operation() == CameraSession::Operation::None)
                window.timer->stop();
        });
        EXPECT_TRUE(waitForSession(window));
        window.timer->stop();
    }
    QSignalSpy ticks{window.timer, &QTimer::timeout};
};

TEST_F(BusyWindow, FlashIsNotInterruptedByTicks)
{
    CamSimOptions slow;
    slow.paceBaud = 50000;  // the table takes about half a second
    connectWithPendingChange(USB2DYN, slow);
    window.ui.pushButton_stream->setChecked(true);
    CamBytes table(LUT_SIZE);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 5 % 8);
    std::copy(table.begin(), table.end(), window.ui.lutView->lutData());
    window.ui.overlayImage->clear();
    runTimerFast();

    window.ui.WriteLUT->click();
    waitStoppingTimer();
    EXPECT_GT(ticks.count(), 0);
    EXPECT_EQ(window.ui.status->text(), "LUT Written Successfully");
    EXPECT_EQ(cam().lut(), table);
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 0);
    EXPECT_TRUE(cam().registerWrites().empty());
    // Flashing redraws no view, and the skipped ticks left the change pending.
    EXPECT_TRUE(shownImage(window.ui.overlayImage).isNull());
    EXPECT_TRUE(window.settingsChanged);

    // The next tick writes the settings, then the stream starts.
    window.timerTick();
    EXPECT_TRUE(waitForEvents([this] { return countPacket(cam().bytesIn(), CAPTURE_PACKET) >= 1; }));
    EXPECT_EQ(cam().registerWrites().size(), 13u);
}

TEST_F(BusyWindow, FactoryResetIsNotInterruptedByTicks)
{
    CamSimOptions slow;
    slow.paceBaud = 20000;  // each register write takes about 3 ms
    connectWithPendingChange(USB2DYN, slow);
    window.ui.pushButton_stream->setChecked(true);
    Writes pairs;
    QByteArray text;
    for (int k = 0; k < 250; ++k) {  // the most a register file may hold is 256 pairs
        pairs.push_back({uint8_t(0x20 + k % 0x60), uint8_t(k)});
        text += QByteArray::number(0x20 + k % 0x60, 16) + " " + QByteArray::number(k & 0xFF, 16) + "\n";
    }
    QTemporaryDir folder;
    QFile file(folder.filePath("camerareg15.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    runTimerFast();

    window.ui.resetDefault->click();
    QDir::setCurrent(previous);
    waitStoppingTimer();
    EXPECT_GT(ticks.count(), 0);
    EXPECT_EQ(cam().registerWrites(), pairs);
    EXPECT_EQ(countPacket(cam().bytesIn(), CAPTURE_PACKET), 0);
    EXPECT_TRUE(window.settingsChanged);
}

// A slow capture (a link that reports capture progress): a tick while it
// runs must not start another tick's work.
TEST_F(BusyWindow, SampleCaptureIsNotInterruptedByTicks)
{
    CamSimOptions slow;
    slow.paceBaud = 500000;  // the picture takes about 0.4 s
    connectWithPendingChange(CM5, slow);
    window.ui.pushButton_sample->setChecked(true);
    runTimerFast();

    window.timerTick();
    waitStoppingTimer();
    EXPECT_GT(ticks.count(), 0);
    EXPECT_FALSE(window.ui.pushButton_sample->isChecked());
    const CamBytes bandedCapture = {0x78, 0xFF, 0xFF, 0x64, 0x02, 0x0F, 0x8A};
    EXPECT_EQ(countPacket(cam().bytesIn(), bandedCapture), 1);
    // One settings write, then the capture's own register 16 on and off.
    const Writes writes = cam().registerWrites();
    ASSERT_EQ(writes.size(), 15u);
    EXPECT_EQ(writes[6], (CamRegisterWrite{0x17, 0x21}));
    EXPECT_EQ(writes[13], (CamRegisterWrite{0x10, 3}));
    EXPECT_EQ(writes[14], (CamRegisterWrite{0x10, 0}));
    EXPECT_FALSE(window.settingsChanged);
}

}  // namespace
