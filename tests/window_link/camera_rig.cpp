/*
 * Joins a window to an emulated camera over a pseudo-terminal and lets a test drive the two step
 * by step. The tick, connect and disconnect helpers trigger the window's own slot, then process
 * events until the camera session is idle; a timeout is recorded as a failure, but the test goes
 * on. startCamera() replaces the emulator under a living window. The other helpers turn tables,
 * pictures and wire bytes into values a test can compare.
 */
#include "camera_rig.h"

#include "lutview.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>

// The last byte is the inverted sum of the three before it: 64 + 02 + 17 = 7D, inverted 82.
const CamBytes CAPTURE_PACKET = {0x78, 0xFF, 0xFF, 0x64, 0x02, 0x17, 0x82};

// The hang-up fault closes the pty through its owner, so that its end is
// closed once and only once.
static CamSimOptions hangingUpThrough(CamSimOptions options, PtyPort& pty)
{
    options.hangUp = [&pty] { pty.hangUp(); };
    return options;
}

// Members are built in declaration order, so the pty exists before the folder scope and the
// hang-up callback refer to it, and it outlives both.
EmulatedCamera::EmulatedCamera(const CamSimOptions& options, int port)
    : pty(port), portDir(pty.dir()), cam(hangingUpThrough(options, pty))
{
    cam.start(pty.masterFd());
}

CamBytes tablePattern(unsigned seed)
{
    CamBytes table(LUT_SIZE);
    // The remainder keeps entries in 0 to 7: entry 33 with seed 1 is 231 + 13 + 1 = 245, so 5.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t((i * 7 + seed * 13 + (i >> 5)) % 8);
    return table;
}

CamBytes editorTable(LumeyeGUI& window)
{
    const unsigned char* lut = window.ui.lutView->lutData();
    return CamBytes(lut, lut + LUT_SIZE);
}

CamSimOptions slowCamera()
{
    CamSimOptions options;
    options.paceBaud = 50000;
    return options;
}

CancelWhenShown::CancelWhenShown(LumeyeGUI& window)
{
    QObject::connect(&timer, &QTimer::timeout, [&window, this] {
        // isHidden() reads the strip's own state; isVisible() would stay false in a window that is
        // never shown.
        if (!cancelled && !window.ui.operationStrip->isHidden()) {
            window.ui.operationCancel->click();
            cancelled = true;
        }
    });
    timer.start(5);
}

CamSimOptions cameraModel(int model)
{
    CamSimOptions options;
    options.model = model;
    return options;
}

void chooseConnection(LumeyeGUI& window, int type)
{
    QComboBox* types = window.ui.comboBox_conntype;
    if (types->currentIndex() == type)
        types->setCurrentIndex(type == 0 ? 1 : 0);
    types->setCurrentIndex(type);
}

bool waitForEvents(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool waitForSession(LumeyeGUI& window)
{
    return waitForEvents([&window] { return !window.session->busy(); });
}

void tick(LumeyeGUI& window)
{
    window.timerTick();
    EXPECT_TRUE(waitForSession(window)) << "the tick's work never ended";
}

void connectWindow(LumeyeGUI& window, int type)
{
    chooseConnection(window, type);
    window.portsFocused();
    EXPECT_TRUE(waitForSession(window)) << "the scan never ended";
    window.ui.pushButton_connect->click();
    EXPECT_TRUE(waitForSession(window)) << "connecting never ended";
}

void disconnectWindow(LumeyeGUI& window)
{
    window.ui.pushButton_connect->click();
    EXPECT_TRUE(waitForSession(window)) << "disconnecting never ended";
}

int countPacket(const CamBytes& bytes, const CamBytes& packet)
{
    int count = 0;
    auto at = bytes.begin();
    // Matches do not overlap, as the search resumes behind each one. The packet must not be empty,
    // or the search would never advance.
    while ((at = std::search(at, bytes.end(), packet.begin(), packet.end())) != bytes.end()) {
        ++count;
        at += long(packet.size());
    }
    return count;
}

QImage shownImage(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage renderedFrame(const LUTView* view)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    view->renderFrame(image);
    return image.convertToFormat(QImage::Format_RGB32);
}

void WindowOnCamera::startCamera(int model, CamSimOptions options)
{
    options.model = model;
    if (window.ui.pushButton_connect->isChecked())
        disconnectWindow(window);
    // The old camera goes first: its folder scope restores COM_PORT_DIR.
    camera.reset();
    // A single reset(new ...) would build the new camera before destroying the old one, whose
    // scope would then overwrite the new port folder.
    camera.reset(new EmulatedCamera(options));
    ASSERT_TRUE(camera->pty.ok());
}

// Sleeps without processing events, so a condition that depends on the window's own event loop
// needs waitForEvents() instead.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}
