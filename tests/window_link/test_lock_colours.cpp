// The settings page's values and Lock Colours against the camera emulator:
// each slider's value beside it follows the slider and the read-back, and an
// edited value reaches the camera only through the slider; Lock Colours
// reads the settings back and writes them with both automatic modes off,
// from its button and from the Camera menu, and is off for a model-30
// camera; a training edit while the camera adjusts itself says once per
// connection that the table may drift.
#include "camera_rig.h"

#include "mouse_events.h"
#include "windowmenubar.h"

#include <QLineEdit>
#include <QTest>

namespace {

using Writes = std::vector<CamRegisterWrite>;

// The camera's own settings, as a camera settles on them.
struct CameraValues {
    int exposure, gain, red, green, blue;
    bool autoExposure, autoWhiteBal;
};

void setCameraValues(CamSim& camera, const CameraValues& v)
{
    camera.setRegister(0x73, uint8_t(v.exposure >> 16));
    camera.setRegister(0x74, uint8_t(v.exposure >> 8));
    camera.setRegister(0x75, uint8_t(v.exposure));
    camera.setRegister(0x17, uint8_t(v.gain));
    camera.setRegister(0x14, uint8_t(v.red));
    camera.setRegister(0x15, uint8_t(v.green));
    camera.setRegister(0x16, uint8_t(v.blue));
    camera.setRegister(0x70, v.autoExposure ? 0x29 : 0x28);
    camera.setRegister(0x80, v.autoWhiteBal ? 0x18 : 0x08);
}

class SettingsValues : public WindowOnCamera {
protected:
    // Connected on the settings page with Auto Update Settings on; nothing
    // logged yet.
    void connectUpdating(int model)
    {
        startCamera(model, USB2DYN);
        window.ui.tabWidget->setCurrentIndex(1);
        window.ui.autoUpdateSettings->setChecked(true);
        ASSERT_TRUE(waitForSession(window));
        window.settingsChanged = false;
        cam().clearRegisterWrites();
        cam().clearWireLog();
    }
    // Types the text into a value box and presses Enter, as a user does.
    static void typeValue(QSpinBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(SettingsValues, ValuesFollowTheReadBack)
{
    connectUpdating(20);
    setCameraValues(cam(), {76864, 51, 33, 16, 200, true, true});
    cam().setRegister(0x5A, 0x45);
    cam().setRegister(0x5B, 0x46);
    cam().setRegister(0x5C, 0x47);
    tick(window);
    const Ui::LumeyeGUIClass& ui = window.ui;
    const std::pair<QSlider*, QSpinBox*> pairs[] = {
        {ui.exposure, ui.exposureValue}, {ui.gain, ui.gainValue},           {ui.redGain, ui.redGainValue},
        {ui.greenGain, ui.greenGainValue}, {ui.blueGain, ui.blueGainValue}, {ui.contrast, ui.contrastValue},
        {ui.brightness, ui.brightnessValue}, {ui.saturation, ui.saturationValue}};
    const int expected[] = {76864, 51, 33, 16, 63, 0x45, 0x46, 0x47};  // blue clamped as its slider is
    for (size_t i = 0; i < std::size(pairs); ++i) {
        SCOPED_TRACE(pairs[i].first->objectName().toStdString());
        EXPECT_EQ(pairs[i].first->value(), expected[i]);
        EXPECT_EQ(pairs[i].second->value(), expected[i]);
    }
    // Exposure in the camera's units, its thousands grouped as the locale
    // writes them.
    EXPECT_EQ(ui.exposureValue->text(), QLocale().toString(76864));
    EXPECT_FALSE(window.settingsChanged) << "what the read-back moved is not written back";

    // The next read-back moves them again.
    setCameraValues(cam(), {500, 7, 1, 2, 3, false, false});
    tick(window);
    EXPECT_EQ(ui.exposureValue->value(), 500);
    EXPECT_EQ(ui.gainValue->value(), 7);
    EXPECT_EQ(ui.blueGainValue->value(), 3);
}

// A typed value moves the slider, and the slider's change is what the next
// tick writes: the same sequence the slider itself would send.
TEST_F(SettingsValues, TypedValueReachesTheCameraThroughTheSlider)
{
    connectUpdating(20);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ui.status->setText("before");
    typeValue(ui.exposureValue, "76864");
    EXPECT_EQ(ui.exposure->value(), 76864);
    EXPECT_TRUE(window.settingsChanged);
    EXPECT_EQ(ui.status->text(), "changed");
    tick(window);
    const Writes writes = cam().registerWrites();
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes[0], (CamRegisterWrite{0x73, 0x01}));
    EXPECT_EQ(writes[1], (CamRegisterWrite{0x74, 0x2C}));
    EXPECT_EQ(writes[2], (CamRegisterWrite{0x75, 0x40}));

    // A value beyond the slider's range is not taken; the slider's maximum is.
    cam().clearRegisterWrites();
    typeValue(ui.redGainValue, "99");
    EXPECT_LE(ui.redGain->value(), 63);
    EXPECT_EQ(ui.redGainValue->value(), ui.redGain->value());

    // A slider moved by hand shows its value beside it.
    ui.gain->setValue(200);
    EXPECT_EQ(ui.gainValue->value(), 200);
}

// The read-back first (0x02 <- 0, then the registers), then the settings
// write sequence with both automatic modes off and every value as read.
TEST_F(SettingsValues, LockColoursWritesWhatItReadWithTheAutomaticModesOff)
{
    connectUpdating(20);
    setCameraValues(cam(), {76864, 51, 33, 16, 42, true, true});
    cam().setRegister(0x01, 0x21);
    cam().setRegister(0x5A, 0x81);
    cam().setRegister(0x5B, 0x7F);
    cam().setRegister(0x5C, 0x90);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ASSERT_TRUE(ui.lockColours->isEnabled());
    ui.lockColours->click();
    ASSERT_TRUE(waitForSession(window));
    const Writes expected = {{0x02, 0x00}, {0x73, 0x01}, {0x74, 0x2C}, {0x75, 0x40}, {0x14, 33},
                             {0x15, 16},   {0x16, 42},   {0x17, 51},   {0x5A, 0x81}, {0x5B, 0x7F},
                             {0x5C, 0x90}, {0x01, 0x21}, {0x70, 0x28}, {0x80, 0x08}};
    EXPECT_EQ(cam().registerWrites(), expected);
    EXPECT_EQ(ui.status->text(), "Colours locked: exposure 76,864, gain 51, colour gains 33, 16, 42");
    EXPECT_FALSE(ui.autoExposure->isChecked());
    EXPECT_FALSE(ui.autoWhiteBal->isChecked());
    EXPECT_EQ(ui.exposureValue->value(), 76864);
    EXPECT_EQ(ui.blueGainValue->value(), 42);
    EXPECT_FALSE(window.settingsChanged);

    // What the lock showed is not written again: the next tick reads back.
    cam().clearRegisterWrites();
    tick(window);
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0x00}}));
    EXPECT_FALSE(ui.autoExposure->isChecked());

    // An unlock is the two boxes switched back on.
    cam().clearRegisterWrites();
    ui.autoExposure->setChecked(true);
    ui.autoWhiteBal->setChecked(true);
    tick(window);
    const Writes unlock = cam().registerWrites();
    ASSERT_EQ(unlock.size(), 13u);
    EXPECT_EQ(unlock[11], (CamRegisterWrite{0x70, 0x29}));
    EXPECT_EQ(unlock[12], (CamRegisterWrite{0x80, 0x18}));
}

// From the Camera menu, on another page and with Auto Update Settings off,
// Lock Colours does the same.
TEST_F(SettingsValues, LockColoursFromTheCameraMenu)
{
    startCamera(15, USB2DYN);
    window.ui.tabWidget->setCurrentIndex(0);
    setCameraValues(cam(), {1000, 2, 3, 4, 5, true, false});
    cam().clearRegisterWrites();
    QAction* lock = window.menuBar->commands.lockColours;
    ASSERT_TRUE(lock->isEnabled());
    lock->trigger();
    ASSERT_TRUE(waitForSession(window));
    const Writes writes = cam().registerWrites();
    ASSERT_EQ(writes.size(), 14u);
    EXPECT_EQ(writes.front(), (CamRegisterWrite{0x02, 0x00}));
    EXPECT_EQ(writes[12], (CamRegisterWrite{0x70, 0x28}));
    EXPECT_EQ(writes[13], (CamRegisterWrite{0x80, 0x08}));
    EXPECT_EQ(window.ui.status->text(), "Colours locked: exposure 1,000, gain 2, colour gains 3, 4, 5");
}

// A failed read-back writes nothing.
TEST_F(SettingsValues, LockWithoutAnAnswerWritesNothing)
{
    connectUpdating(20);
    CamSimFaults silent;
    silent.neverAnswer = true;
    cam().setFaults(silent);
    window.ui.autoExposure->setChecked(true);
    window.settingsChanged = false;
    window.ui.lockColours->click();
    ASSERT_TRUE(waitForSession(window));
    // On the line only the read-back: register 0x02 <- 0, then registers
    // 0x00..0x9F; the silent camera took neither.
    const CamBytes readBack = {0x78, 0xFF, 0xFF, 0x64, 0x04, 0x0D, 0x02, 0x00, 0x88,
                               0x78, 0xFF, 0xFF, 0x64, 0x04, 0x0C, 0x00, 0xA0, 0xEB};
    EXPECT_EQ(cam().bytesIn(), readBack);
    EXPECT_EQ(window.ui.status->text(),
              "Error Locking Colours: the camera did not answer the settings read-back; nothing written");
    EXPECT_TRUE(window.ui.autoExposure->isChecked());
}

// A model-30 camera cannot be read back: the button and the menu entry are
// off and say why; the slot itself sends nothing.
TEST_F(SettingsValues, Model30CannotLock)
{
    connectUpdating(30);
    const Ui::LumeyeGUIClass& ui = window.ui;
    EXPECT_FALSE(ui.lockColours->isEnabled());
    EXPECT_FALSE(window.menuBar->commands.lockColours->isEnabled());
    EXPECT_NE(ui.lockColours->toolTip().indexOf("model 3.0 camera cannot read its settings back"), -1)
        << ui.lockColours->toolTip().toStdString();
    EXPECT_TRUE(ui.saveCameraSettings->isEnabled());
    EXPECT_TRUE(ui.loadCameraSettings->isEnabled());
    window.lockColoursClicked();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_TRUE(cam().bytesIn().empty());
    EXPECT_NE(ui.status->text().indexOf("a model 3.0 camera cannot do"), -1) << ui.status->text().toStdString();

    // Another model behind the port, connected anew.
    startCamera(20, USB2DYN);
    EXPECT_TRUE(ui.lockColours->isEnabled());
    disconnectWindow(window);
    EXPECT_FALSE(ui.lockColours->isEnabled());
    EXPECT_FALSE(ui.saveCameraSettings->isEnabled());
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    sendMouseEvent(widget, type, QPointF(pos), button, held);
}

const char DRIFT[] = "the table may drift while the camera adjusts";

class DriftHint : public SettingsValues {
protected:
    // A picture to train on, taken after a read-back saw the camera's
    // automatic modes (the emulator starts with both on); then the colour
    // table page, where training happens.
    void connectAndCapture(int model)
    {
        connectUpdating(model);
        tick(window);
        window.ui.pushButton_sample->click();
        tick(window);
        window.ui.tabWidget->setCurrentIndex(0);
        window.ui.radioButton2->click();
    }
    QString click(QPoint at)
    {
        sendMouse(window.ui.originalImage, QEvent::MouseButtonRelease, at, Qt::NoButton);
        return window.ui.status->text();
    }
    QString drag(QPoint from, QPoint to)
    {
        sendMouse(window.ui.originalImage, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(window.ui.originalImage, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(window.ui.originalImage, QEvent::MouseButtonRelease, to, Qt::NoButton);
        return window.ui.status->text();
    }
};

TEST_F(DriftHint, OncePerConnectionAfterTheEditsOwnText)
{
    connectAndCapture(20);
    const QString first = click(QPoint(10, 10));
    EXPECT_TRUE(first.startsWith("Pick: ")) << first.toStdString();
    EXPECT_NE(first.indexOf("Auto Exposure and Auto White Bal. are on"), -1) << first.toStdString();
    EXPECT_NE(first.indexOf(DRIFT), -1) << first.toStdString();
    EXPECT_NE(first.indexOf("Lock Colours"), -1) << first.toStdString();
    EXPECT_EQ(click(QPoint(30, 30)).indexOf(DRIFT), -1) << "said once";
    EXPECT_EQ(drag(QPoint(40, 40), QPoint(60, 60)).indexOf(DRIFT), -1) << "said once";

    // A new connection says it again, for a drag too.
    disconnectWindow(window);
    connectWindow(window, USB2DYN);
    window.ui.tabWidget->setCurrentIndex(1);
    tick(window);
    window.ui.tabWidget->setCurrentIndex(0);
    const QString dragged = drag(QPoint(40, 40), QPoint(80, 80));
    EXPECT_NE(dragged.indexOf(DRIFT), -1) << dragged.toStdString();
}

// Locked, or seen with both modes off, the camera keeps its colours: no
// hint; one mode on is named alone.
TEST_F(DriftHint, OnlyWhileTheCameraAdjustsItself)
{
    connectAndCapture(20);
    window.ui.lockColours->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(click(QPoint(10, 10)).indexOf(DRIFT), -1);

    setCameraValues(cam(), {1000, 2, 3, 4, 5, false, true});
    disconnectWindow(window);
    connectWindow(window, USB2DYN);
    window.ui.tabWidget->setCurrentIndex(1);
    tick(window);
    window.ui.tabWidget->setCurrentIndex(0);
    const QString text = click(QPoint(10, 10));
    EXPECT_NE(text.indexOf("Auto White Bal. is on"), -1) << text.toStdString();
    EXPECT_EQ(text.indexOf("Auto Exposure"), -1) << text.toStdString();
}

// Without a read-back nothing is known, and a model-30 camera has none.
TEST_F(DriftHint, NotWithoutAReadBack)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_sample->click();
    tick(window);
    window.ui.tabWidget->setCurrentIndex(0);
    EXPECT_EQ(click(QPoint(10, 10)).indexOf(DRIFT), -1);

    connectAndCapture(30);
    window.ui.autoExposure->setChecked(true);
    window.ui.tabWidget->setCurrentIndex(1);
    tick(window);  // written with Auto Exposure on
    window.ui.tabWidget->setCurrentIndex(0);
    EXPECT_EQ(click(QPoint(10, 10)).indexOf(DRIFT), -1);
}

}  // namespace
