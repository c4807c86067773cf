// What the window says about what it is doing, against the camera emulator:
// the frame rate while streaming, the connection lamp, tooltips that say
// why a control is off, the window's size through a long result text, and
// the port remembered for the next run.
#include "camera_rig.h"

#include "datalink.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <string>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The tooltip a user sees over a widget: its own, else its nearest
// ancestor's (Qt shows the parent's when the widget has none).
QString shownTip(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (!widget->toolTip().isEmpty())
            return widget->toolTip();
    return QString();
}

// The form's controls and the window's own; not the inner parts of Qt's
// widgets (scroll bars, the tab bar's arrows, the table's corner button).
bool isControl(const QWidget* widget)
{
    if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_") ||
        qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QTabBar*>(widget->parentWidget()))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QGroupBox*>(widget);
}

// Each disabled control's tooltip has a line saying why, after the line
// saying what it does; each button says what it does.
void expectEveryControlExplained(const LumeyeGUI& window, const char* state)
{
    SCOPED_TRACE(state);
    int disabled = 0;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!isControl(widget))
            continue;
        if (qobject_cast<const QAbstractButton*>(widget)) {
            EXPECT_FALSE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
        }
        if (!widget->isEnabled()) {
            ++disabled;
            const QStringList lines = shownTip(widget).split('\n');
            EXPECT_EQ(lines.size(), 2) << widget->objectName().toStdString() << ": " << shownTip(widget).toStdString();
        }
    }
    EXPECT_GT(disabled, 0);
}

double shownRate(const QLabel* rate)
{
    return rate->text().section(' ', 0, 0).toDouble();
}

QRgb lampColor(const LumeyeGUI& window)
{
    const QImage lamp = window.ui.connectionLamp->pixmap(Qt::ReturnByValue).toImage();
    return lamp.pixel(lamp.width() / 2, lamp.height() / 2);
}

bool isGreen(QRgb color)
{
    return qGreen(color) > qRed(color) + 60 && qGreen(color) > qBlue(color) + 60;
}

bool isGrey(QRgb color)
{
    return qRed(color) == qGreen(color) && qGreen(color) == qBlue(color);
}

}  // namespace

TEST_F(WindowOnCamera, FrameRateShowsWhileStreamingAndGoesWhenItStops)
{
    startCamera(20, USB2DYN);
    QLabel* rate = window.ui.streamRate;
    EXPECT_TRUE(rate->isHidden());
    window.ui.pushButton_stream->click();
    QSignalSpy frames(window.session, &CameraSession::streamed);
    // Looked at as each frame has been shown.
    std::vector<bool> hiddenAfterFrame;
    QObject::connect(window.session, &CameraSession::streamed, rate,
                     [&hiddenAfterFrame, rate] { hiddenAfterFrame.push_back(rate->isHidden()); });
    tick(window);
    ASSERT_TRUE(waitForEvents([&frames] { return frames.count() >= 2; }));
    EXPECT_TRUE(hiddenAfterFrame[0]) << "one frame is no rate yet";
    EXPECT_FALSE(hiddenAfterFrame[1]);
    ASSERT_FALSE(rate->isHidden());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d fps$")).match(rate->text()).hasMatch())
        << rate->text().toStdString();
    EXPECT_GT(shownRate(rate), 0);

    window.ui.pushButton_stream->click();
    EXPECT_TRUE(rate->isHidden());
    EXPECT_TRUE(rate->text().isEmpty());
    EXPECT_EQ(window.ui.status->text(), "Stream stopped");
    tick(window);
    const int stopped = frames.count();
    QTest::qWait(300);  // a frame the stop missed would arrive within this
    EXPECT_TRUE(rate->isHidden());
    EXPECT_LE(frames.count(), stopped + 1);
}

// The camera takes 200 ms for each picture on the wire, so frames come at
// least that far apart: the figure is their average and cannot exceed 5.
TEST_F(WindowOnCamera, FrameRateAveragesTheRecentFrames)
{
    CamSimOptions paced;
    paced.paceBaud = 960000;  // 19,207 bytes of 10 bits: 200 ms
    startCamera(20, USB2DYN, paced);
    window.ui.pushButton_stream->click();
    QSignalSpy frames(window.session, &CameraSession::streamed);
    tick(window);
    ASSERT_TRUE(waitForEvents([&frames] { return frames.count() >= 3; }));
    ASSERT_FALSE(window.ui.streamRate->isHidden());
    EXPECT_GT(shownRate(window.ui.streamRate), 0);
    EXPECT_LE(shownRate(window.ui.streamRate), 5.0);
}

// True when the label is wide enough for its whole text.
bool showsWhole(const QLabel* label)
{
    return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
}

// The frame rate is read whole beside Stream in the window as it first
// shows, at a camera's few frames a second (the line's pace) and at an
// unpaced emulator's hundreds.
class FrameRateRoom : public WindowOnCamera, public ::testing::WithParamInterface<int> {};

TEST_P(FrameRateRoom, ShowsTheWholeRate)
{
    CamSimOptions options;
    options.paceBaud = GetParam();
    startCamera(20, USB2DYN, options);
    window.show();
    settle();
    window.ui.pushButton_stream->click();
    QSignalSpy frames(window.session, &CameraSession::streamed);
    tick(window);
    ASSERT_TRUE(waitForEvents([&frames] { return frames.count() >= 3; }));
    settle();
    const QLabel* rate = window.ui.streamRate;
    ASSERT_FALSE(rate->isHidden());
    EXPECT_TRUE(showsWhole(rate)) << rate->text().toStdString() << " in " << rate->contentsRect().width() << " px";
}

INSTANTIATE_TEST_SUITE_P(Paces, FrameRateRoom, ::testing::Values(1000000, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("LinePace") : std::string("Unpaced");
                         });

// Two frames noted back to back make a rate far beyond any stream's: the
// label widens for it rather than cut it.
TEST_F(WindowOnCamera, FrameRateBeyondItsRoomWidensTheLabel)
{
    WindowChrome* chrome = window.findChild<WindowChrome*>();
    ASSERT_TRUE(chrome);
    window.show();
    settle();
    chrome->noteStreamFrame(true);
    chrome->noteStreamFrame(true);
    settle();
    const QLabel* rate = window.ui.streamRate;
    ASSERT_FALSE(rate->isHidden());
    EXPECT_GE(rate->text().length(), QStringLiteral("9999.9 fps").length()) << rate->text().toStdString();
    EXPECT_TRUE(showsWhole(rate)) << rate->text().toStdString() << " in " << rate->contentsRect().width() << " px";
}

// With the port closed the stream's captures fail, and no frames is no rate;
// a camera that does not stream shows none either.
TEST_F(WindowOnCamera, FrameRateGoesWhenFramesStopComing)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_stream->click();
    tick(window);
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.streamRate->isHidden(); }));
    disconnectWindow(window);
    ASSERT_TRUE(window.ui.pushButton_stream->isChecked());
    tick(window);
    EXPECT_TRUE(window.ui.streamRate->isHidden());

    startCamera(30, USB2DYN);
    window.ui.pushButton_stream->setChecked(true);
    tick(window);
    tick(window);
    EXPECT_TRUE(window.ui.streamRate->isHidden());
}

TEST_F(WindowOnCamera, ConnectionLampShowsPortAndModel)
{
    struct Case {
        int model;
        const char* text;
    };
    EXPECT_EQ(window.ui.connectionState->text(), "Not connected");
    EXPECT_TRUE(isGrey(lampColor(window)));
    for (const Case c : {Case{20, "COM3, Lumeye2"}, Case{30, "COM3, Lumeye3.0"}, Case{15, "COM3, Lumeye1.5"}}) {
        startCamera(c.model, c.model == 20 ? RBC : USB2DYN);
        EXPECT_EQ(window.ui.connectionState->text(), c.text);
        EXPECT_TRUE(isGreen(lampColor(window))) << c.text;
        EXPECT_EQ(window.ui.pushButton_connect->text(), "Connect");
        disconnectWindow(window);
        EXPECT_EQ(window.ui.connectionState->text(), "Not connected");
        EXPECT_TRUE(isGrey(lampColor(window))) << c.text;
    }
}

// Connecting to a port that does not open leaves the lamp grey; the status
// line says why.
TEST(WindowLamp, PortThatDoesNotOpenStaysGrey)
{
    PtyPort pty(3);
    ComPortDirScope portDir(pty.dir());
    LumeyeGUI window;
    window.timer->stop();
    chooseConnection(window, USB2DYN);
    window.ui.comboBox_port->addItem(QStringLiteral("7"));
    window.ui.comboBox_port->setCurrentIndex(0);
    window.ui.pushButton_connect->setEnabled(true);
    window.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Check Camera: COM not open");
    EXPECT_FALSE(window.ui.pushButton_connect->isChecked());
    EXPECT_EQ(window.ui.connectionState->text(), "Not connected");
    EXPECT_TRUE(isGrey(lampColor(window)));
}

// At start the link of the type shown exists: the port list is on, and
// Connect asks for a scan of it first.
TEST(WindowHints, StartUpSaysToOpenThePortListFirst)
{
    LumeyeGUI window;
    expectEveryControlExplained(window, "start-up");
    EXPECT_TRUE(window.ui.pushButton_connect->toolTip().contains("Connection Port list"))
        << window.ui.pushButton_connect->toolTip().toStdString();
    EXPECT_FALSE(window.ui.comboBox_port->toolTip().contains('\n')) << "the port list is on";
    EXPECT_TRUE(window.ui.pushButton_sample->toolTip().contains("Connect to the camera first")) << "what to do first";
    EXPECT_TRUE(shownTip(window.ui.readCamReg).contains("Connect to the camera first")) << "the group's reason";
    EXPECT_TRUE(shownTip(window.ui.exposure).contains("Auto Update Settings"));
    EXPECT_TRUE(window.ui.hue->toolTip().contains("hue"));

    chooseConnection(window, CM5);
    expectEveryControlExplained(window, "type chosen");
    EXPECT_TRUE(window.ui.pushButton_connect->toolTip().contains("Connection Port list"));
}

TEST_F(WindowOnCamera, ConnectedHintsNameWhatIsMissing)
{
    startCamera(20, RBC);
    expectEveryControlExplained(window, "RBC, model 20");
    const QString stream = window.ui.pushButton_stream->toolTip();
    EXPECT_TRUE(stream.contains("USB2Dynamixel") && stream.contains("model 2")) << stream.toStdString();
    EXPECT_TRUE(window.ui.buttonGVG->toolTip().contains("model 3.0")) << window.ui.buttonGVG->toolTip().toStdString();
    EXPECT_TRUE(window.ui.comboBox_conntype->toolTip().contains("Disconnect"));

    startCamera(30, USB2DYN);
    expectEveryControlExplained(window, "USB2Dynamixel, model 30");
    EXPECT_TRUE(window.ui.buttonGVG->isEnabled());
    EXPECT_FALSE(window.ui.buttonGVG->toolTip().contains('\n'));
    EXPECT_TRUE(window.ui.pushButton_stream->isEnabled());
    EXPECT_TRUE(window.ui.pushButton_stream->toolTip().contains("does not stream"));
    window.ui.autoUpdateSettings->click();
    expectEveryControlExplained(window, "model 30, auto update");
    EXPECT_TRUE(window.ui.groupBoxPostProcessing->toolTip().contains("model 3.0 camera has no contrast"))
        << window.ui.groupBoxPostProcessing->toolTip().toStdString();
    EXPECT_FALSE(shownTip(window.ui.exposure).contains('\n'));

    disconnectWindow(window);
    expectEveryControlExplained(window, "disconnected");
}

// A region read that times out appends the answer of every poll to the
// status text, hundreds of numbers on one line: the window keeps its size.
TEST_F(WindowOnCamera, RegionTimeOutTextKeepsTheWindowSize)
{
    CamSimOptions options;
    options.faults.neverReady = true;
    startCamera(20, USB2DYN, options);
    window.resize(817, 743);
    window.show();
    settle();
    const QSize size = window.size();
    const QSize minimum = window.minimumSizeHint();

    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));
    settle();
    const QString text = window.ui.status->text();
    EXPECT_GT(text.count(','), 150) << text.left(80).toStdString();
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.minimumSizeHint(), minimum);
    EXPECT_LE(window.ui.status->width(), window.ui.statusArea->viewport()->width());
}

// The port of a connection that opened is remembered; the next run lists
// it, ready to connect, and picks it again after a scan, but connecting is
// left to the user.
TEST_F(WindowOnCamera, PortIsRememberedForTheNextRun)
{
    startCamera(20, USB2DYN);
    PtyPort other(5, camera->pty.dir());
    disconnectWindow(window);
    window.portsFocused();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_EQ(window.ui.comboBox_port->count(), 2);
    window.ui.comboBox_port->setCurrentIndex(window.ui.comboBox_port->findText("5"));
    window.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_TRUE(window.link->portOpen);
    disconnectWindow(window);
    EXPECT_EQ(QSettings().value(LumeyeGUI::PORT_KEY).toInt(), 5);
    cam().clearWireLog();

    LumeyeGUI next;
    next.timer->stop();
    next.restoreLastRun();
    EXPECT_EQ(next.ui.comboBox_port->currentText(), "5");
    EXPECT_TRUE(next.ui.pushButton_connect->isEnabled());
    ASSERT_NE(next.link, nullptr);
    EXPECT_FALSE(next.link->portOpen);
    next.ui.comboBox_port->showPopup();
    ASSERT_TRUE(waitForSession(next));
    next.ui.comboBox_port->hidePopup();
    EXPECT_EQ(next.ui.comboBox_port->count(), 2);
    EXPECT_EQ(next.ui.comboBox_port->currentText(), "5");
    EXPECT_FALSE(next.ui.pushButton_connect->isChecked());
    EXPECT_FALSE(next.link->portOpen);
    EXPECT_TRUE(cam().bytesIn().empty());
}

// A returning user starts the window and presses Connect: the remembered
// type and port connect without a scan or a look at the type box.
TEST_F(WindowOnCamera, RememberedPortConnectsAtStart)
{
    startCamera(20, CM5);
    disconnectWindow(window);

    LumeyeGUI next;
    next.timer->stop();
    next.restoreLastRun();
    EXPECT_EQ(next.ui.comboBox_port->currentText(), "3");
    ASSERT_TRUE(next.ui.pushButton_connect->isEnabled());
    next.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(next));
    EXPECT_EQ(next.ui.status->text(), "Check Camera: Lumeye2 Found");
    EXPECT_NE(dynamic_cast<DataLinkCM5*>(next.link), nullptr);
    EXPECT_TRUE(next.link->portOpen);
}
