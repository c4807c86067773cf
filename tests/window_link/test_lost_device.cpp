// A camera that vanishes (cable pulled, emulator gone) is noticed by the
// first operation that meets it, or by the timer's look while nothing
// runs: the window closes the port, goes back to the disconnected state and
// says so; connecting again works once the camera is back.
#include "camera_rig.h"

#include "datalink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

struct LostCase {
    const char* name;
    int type;
    int model;
    std::function<void(LumeyeGUI&)> operation;
};

void tickWith(LumeyeGUI& window, QAbstractButton* checked)
{
    checked->setChecked(true);
    window.timerTick();
}

// The factory reset reads its file from the current folder.
void resetFactoryFromFile(LumeyeGUI& window)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("camerareg15.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("50 80\n51 81\n");
    file.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    window.resetFactory();
    QDir::setCurrent(previous);
}

const LostCase LOST_CASES[] = {
    {"CheckCamera", USB2DYN, 20, [](LumeyeGUI& w) { w.checkCameraLink(); }},
    {"SampleOnUSB2Dynamixel", USB2DYN, 20, [](LumeyeGUI& w) { tickWith(w, w.ui.pushButton_sample); }},
    {"SampleOnCM5", CM5, 20, [](LumeyeGUI& w) { tickWith(w, w.ui.pushButton_sample); }},
    {"SampleOnRBC", RBC, 20, [](LumeyeGUI& w) { tickWith(w, w.ui.pushButton_sample); }},
    {"SampleOnDirect", DIRECT, 30, [](LumeyeGUI& w) { tickWith(w, w.ui.pushButton_sample); }},
    {"Stream", USB2DYN, 20, [](LumeyeGUI& w) { tickWith(w, w.ui.pushButton_stream); }},
    {"SettingsReadBack", USB2DYN, 20,
     [](LumeyeGUI& w) {
         w.ui.tabWidget->setCurrentIndex(1);
         tickWith(w, w.ui.autoUpdateSettings);
     }},
    {"FlashLut", CM510, 20, [](LumeyeGUI& w) { w.writeLutClicked(); }},
    {"ReadLut", USB2DYN, 20, [](LumeyeGUI& w) { w.readLutClicked(); }},
    {"Region", USB2DYN, 20, [](LumeyeGUI& w) { w.regionResults(); }},
    {"GriddingOnRBC", RBC, 20, [](LumeyeGUI& w) { w.gridingResults(); }},
    {"GVG", USB2DYN, 30, [](LumeyeGUI& w) { w.GVGResults(); }},
    {"ReadRegister", DIRECT, 20, [](LumeyeGUI& w) { w.readReg(); }},
    {"WriteRegister", USB2DYN, 20, [](LumeyeGUI& w) { w.writeReg(); }},
    {"FactoryReset", USB2DYN, 20, resetFactoryFromFile},
};

std::string lostCaseName(const ::testing::TestParamInfo<LostCase>& info) { return info.param.name; }
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class LostDevice : public WindowOnCamera, public ::testing::WithParamInterface<LostCase> {
protected:
    void expectDisconnected()
    {
        const Ui::LumeyeGUIClass& ui = window.ui;
        EXPECT_EQ(ui.status->text(), "Connection lost: COM3");
        ASSERT_NE(window.link, nullptr);
        EXPECT_FALSE(window.link->portOpen);
        EXPECT_FALSE(ui.pushButton_connect->isChecked());
        EXPECT_TRUE(ui.comboBox_conntype->isEnabled());
        EXPECT_TRUE(ui.comboBox_port->isEnabled());
        for (QWidget* control : {static_cast<QWidget*>(ui.pushButton_sample), static_cast<QWidget*>(ui.WriteLUT),
                                 static_cast<QWidget*>(ui.buttonRegion), static_cast<QWidget*>(ui.pushButton_checkcamera),
                                 static_cast<QWidget*>(ui.groupBoxDirectRegAccess)})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
};

TEST_P(LostDevice, DuringAnOperationDisconnectsTheWindow)
{
    const LostCase& c = GetParam();
    startCamera(c.model, c.type);
    ASSERT_TRUE(window.link->portOpen);
    camera->cam.stop();
    camera->pty.hangUp();

    c.operation(window);
    // The stream runs on its own: wait for the window to notice.
    ASSERT_TRUE(waitForEvents([this] { return !window.session->busy() && !window.ui.pushButton_connect->isChecked(); }));
    expectDisconnected();

    // The camera is back on the same port: connecting works as before.
    startCamera(c.model, c.type);
    EXPECT_TRUE(window.link->portOpen);
    EXPECT_TRUE(window.ui.pushButton_connect->isChecked());
    EXPECT_NE(window.ui.status->text().indexOf("Found"), -1) << window.ui.status->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachOperation, LostDevice, ::testing::ValuesIn(LOST_CASES), lostCaseName);

// The camera hangs up in the middle of a picture while the window streams.
TEST_F(WindowOnCamera, CameraHangingUpMidStreamDisconnects)
{
    CamSimOptions options;
    options.faults.hangUpAfterBytes = 30000;  // during the second picture
    startCamera(20, USB2DYN, options);
    window.ui.pushButton_stream->setChecked(true);
    window.timerTick();
    ASSERT_TRUE(waitForEvents([this] { return !window.ui.pushButton_connect->isChecked(); }));
    EXPECT_EQ(window.ui.status->text(), "Connection lost: COM3");
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_FALSE(window.ui.pushButton_stream->isEnabled());
}

}  // namespace
