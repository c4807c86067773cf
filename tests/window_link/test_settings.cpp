// The camera settings page: the write sequences of both register maps, the
// read-back into the controls, Auto Update Settings, the factory register
// file and single register access.
#include "camera_rig.h"

#include "datalink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Writes = std::vector<CamRegisterWrite>;

// Sets the controls of a settings example; each change marks the settings
// as changed.
struct SettingsExample {
    int exposure, gain, red, green, blue, contrast, brightness, saturation;
    bool flipHoriz, flipVert, autoExposure, autoWhiteBal;
};

void setControls(LumeyeGUI& window, const SettingsExample& s)
{
    const Ui::LumeyeGUIClass& ui = window.ui;
    ui.exposure->setValue(s.exposure);
    ui.gain->setValue(s.gain);
    ui.redGain->setValue(s.red);
    ui.greenGain->setValue(s.green);
    ui.blueGain->setValue(s.blue);
    ui.contrast->setValue(s.contrast);
    ui.brightness->setValue(s.brightness);
    ui.saturation->setValue(s.saturation);
    ui.flipHoriz->setChecked(s.flipHoriz);
    ui.flipVert->setChecked(s.flipVert);
    ui.autoExposure->setChecked(s.autoExposure);
    ui.autoWhiteBal->setChecked(s.autoWhiteBal);
}

class WindowSettings : public WindowOnCamera {
protected:
    // Connected, Auto Update Settings on, nothing logged yet.
    void connectUpdating(int model)
    {
        startCamera(model, USB2DYN);
        window.ui.autoUpdateSettings->setChecked(true);
        window.settingsChanged = false;
        cam().clearRegisterWrites();
    }
};

TEST_F(WindowSettings, Model30WriteSequence)
{
    connectUpdating(30);
    setControls(window, {500000, 10, 1, 2, 3, 40, 50, 60, true, true, false, false});
    EXPECT_TRUE(window.settingsChanged);
    EXPECT_EQ(window.ui.status->text(), "changed");

    window.timerTick();
    const Writes expected = {{0xFF, 0x01}, {0x13, 0xC2}, {0x45, 0x01}, {0x10, 0xE8}, {0x04, 0xC1}, {0x00, 0x0A},
                             {0xFF, 0x00}, {0xC7, 0x40}, {0xCC, 0x01}, {0xCD, 0x02}, {0xCE, 0x03}, {0xFF, 0x01}};
    EXPECT_EQ(cam().registerWrites(), expected);
    EXPECT_FALSE(window.settingsChanged);

    // Nothing changed since: a model-30 camera is not read back.
    cam().clearWireLog();
    window.timerTick();
    EXPECT_TRUE(cam().bytesIn().empty());
}

TEST_F(WindowSettings, OtherModelsWriteSequence)
{
    connectUpdating(20);
    setControls(window, {500000, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, false, false, true, false});

    window.timerTick();
    const Writes expected = {{0x73, 0x07}, {0x74, 0xA1}, {0x75, 0x20}, {0x14, 0x12}, {0x15, 0x13},
                             {0x16, 0x14}, {0x17, 0x11}, {0x5A, 0x15}, {0x5B, 0x16}, {0x5C, 0x17},
                             {0x01, 0x01}, {0x70, 0x29}, {0x80, 0x08}};
    EXPECT_EQ(cam().registerWrites(), expected);
    EXPECT_FALSE(window.settingsChanged);
}

TEST_F(WindowSettings, FlipsAndAutomaticModesInBothMaps)
{
    connectUpdating(20);
    setControls(window, {0, 0, 0, 0, 0, 0, 0, 0, true, true, false, true});
    window.timerTick();
    const Writes writes = cam().registerWrites();
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes[10], (CamRegisterWrite{0x01, 0x31}));
    EXPECT_EQ(writes[11], (CamRegisterWrite{0x70, 0x28}));
    EXPECT_EQ(writes[12], (CamRegisterWrite{0x80, 0x18}));

    connectUpdating(30);
    setControls(window, {0x300, 0, 0, 0, 0, 0, 0, 0, false, true, true, true});
    window.timerTick();
    const Writes model30 = cam().registerWrites();
    ASSERT_EQ(model30.size(), 12u);
    EXPECT_EQ(model30[1], (CamRegisterWrite{0x13, 0xC7}));
    EXPECT_EQ(model30[4], (CamRegisterWrite{0x04, 0x43}));
    EXPECT_EQ(model30[7], (CamRegisterWrite{0xC7, 0x00}));
}

TEST_F(WindowSettings, ChangeIsDroppedUnlessPageShownAndUpdating)
{
    connectUpdating(20);
    window.ui.tabWidget->setCurrentIndex(0);
    window.ui.gain->setValue(99);
    window.timerTick();
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_FALSE(window.settingsChanged);

    window.ui.tabWidget->setCurrentIndex(1);
    window.ui.autoUpdateSettings->setChecked(false);
    cam().clearRegisterWrites();
    window.ui.gain->setValue(98);
    window.timerTick();
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_FALSE(window.settingsChanged);
}

TEST_F(WindowSettings, ReadBackSetsTheControls)
{
    connectUpdating(20);
    CamSim& camera = cam();
    camera.setRegister(0x01, 0x31);
    camera.setRegister(0x70, 0x02);
    camera.setRegister(0x80, 0x10);
    camera.setRegister(0x73, 0x01);
    camera.setRegister(0x74, 0x02);
    camera.setRegister(0x75, 0x03);
    camera.setRegister(0x17, 0x44);
    camera.setRegister(0x5A, 0x45);
    camera.setRegister(0x5B, 0x46);
    camera.setRegister(0x5C, 0x47);
    camera.setRegister(0x14, 0x05);
    camera.setRegister(0x15, 0x3F);
    camera.setRegister(0x16, 0xFF);

    window.timerTick();
    const Ui::LumeyeGUIClass& ui = window.ui;
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0x00}}));
    EXPECT_EQ(ui.exposure->value(), 0x010203);
    EXPECT_EQ(ui.gain->value(), 0x44);
    EXPECT_EQ(ui.contrast->value(), 0x45);
    EXPECT_EQ(ui.brightness->value(), 0x46);
    EXPECT_EQ(ui.saturation->value(), 0x47);
    EXPECT_TRUE(ui.flipHoriz->isChecked());
    EXPECT_TRUE(ui.flipVert->isChecked());
    EXPECT_TRUE(ui.autoExposure->isChecked());
    EXPECT_TRUE(ui.autoWhiteBal->isChecked());
    EXPECT_EQ(ui.redGain->value(), 5);
    EXPECT_EQ(ui.greenGain->value(), 63);
    EXPECT_EQ(ui.blueGain->value(), 63);  // clamped
    EXPECT_EQ(ui.status->text(), "changed");
    // What the read-back moved is not written back.
    EXPECT_FALSE(window.settingsChanged);

    camera.setRegister(0x73, 0xFF);
    camera.setRegister(0x01, 0x01);
    camera.setRegister(0x70, 0x28);
    window.timerTick();
    EXPECT_EQ(ui.exposure->value(), 500000);  // clamped
    EXPECT_FALSE(ui.flipHoriz->isChecked());
    EXPECT_FALSE(ui.flipVert->isChecked());
    EXPECT_FALSE(ui.autoExposure->isChecked());
}

TEST_F(WindowSettings, FailedReadBackKeepsTheControls)
{
    connectUpdating(20);
    window.ui.gain->setValue(77);
    window.settingsChanged = false;
    CamSimFaults faults;
    faults.neverAnswer = true;
    cam().setFaults(faults);
    window.timerTick();
    EXPECT_EQ(window.ui.gain->value(), 77);
}

TEST_F(WindowOnCamera, AutoUpdateSwitchesGroupsAndRegister2)
{
    startCamera(20, USB2DYN);
    const Ui::LumeyeGUIClass& ui = window.ui;
    cam().clearRegisterWrites();
    ui.autoUpdateSettings->click();
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0}}));
    EXPECT_TRUE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_TRUE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_TRUE(ui.groupBoxPostProcessing->isEnabled());
    EXPECT_FALSE(ui.hue->isEnabled());
    ui.autoUpdateSettings->click();
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0}, {0x02, 16}}));
    EXPECT_FALSE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_FALSE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_FALSE(ui.groupBoxPostProcessing->isEnabled());

    startCamera(30, USB2DYN);
    cam().clearRegisterWrites();
    ui.autoUpdateSettings->click();
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_TRUE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_TRUE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_FALSE(ui.groupBoxPostProcessing->isEnabled());
}

// Runs the factory reset in a folder holding the given file text (none when
// the text is null).
class FactoryReset : public WindowOnCamera {
protected:
    void resetWith(const char* fileText)
    {
        startCamera(20, USB2DYN);
        cam().clearRegisterWrites();
        QTemporaryDir folder;
        if (fileText) {
            QFile file(folder.filePath("camerareg15.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(fileText);
        }
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        window.ui.status->setText("before");
        window.ui.resetDefault->click();
        QDir::setCurrent(previous);
    }
};

TEST_F(FactoryReset, WritesEachPair)
{
    resetWith("50 80\n");
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x50, 0x80}}));
    EXPECT_EQ(window.ui.status->text(), "before");
}

TEST_F(FactoryReset, PairsAcrossLinesAndValueCutToOneByte)
{
    resetWith("12 34 56\n\t78\n9a 1BC\n");
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}}));
}

TEST_F(FactoryReset, TextThatIsNoPairEndsTheFile)
{
    for (const char* text : {"10 20\nzz 30 40\n", "10 20\n30\n", "10 20 30 zz\n40 50\n"}) {
        SCOPED_TRACE(text);
        resetWith(text);
        EXPECT_EQ(cam().registerWrites(), (Writes{{0x10, 0x20}}));
    }
}

// A register the camera does not have would wrap to another one (100 to
// register 0, -1 to 0xFF): such a file writes nothing and names the line.
TEST_F(FactoryReset, RegisterOutsideAByteWritesNothing)
{
    const struct {
        const char* text;
        const char* status;
    } cases[] = {
        {"10 20\n100 05\n", "camerareg15.txt line 2: register 100 is outside 00..FF; nothing written"},
        {"-1 7\n", "camerareg15.txt line 1: register -1 is outside 00..FF; nothing written"},
        {"10 20\n\n30 40 0x1FF 1\n", "camerareg15.txt line 3: register 0x1FF is outside 00..FF; nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        resetWith(c.text);
        EXPECT_TRUE(cam().registerWrites().empty());
        EXPECT_EQ(window.ui.status->text(), c.status);
    }
}

TEST_F(FactoryReset, ValuesKeepTheirLowestByteWhateverTheirSign)
{
    resetWith("05 -1\n0x06 +0x1A2\n07 -0\n");
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x05, 0xFF}, {0x06, 0xA2}, {0x07, 0x00}}));
}

TEST_F(FactoryReset, MissingFileIsReported)
{
    resetWith(nullptr);
    EXPECT_EQ(window.ui.status->text(), "Error Opening camerareg15.txt");
    EXPECT_TRUE(cam().registerWrites().empty());
}

TEST_F(WindowOnCamera, ReadAndWriteSingleRegisters)
{
    startCamera(30, USB2DYN);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ui.regAddr->setValue(0x1D);
    ui.readCamReg->click();
    EXPECT_EQ(ui.regData->value(), 0xA2);
    EXPECT_EQ(ui.regData->text().toUpper(), "A2");

    ui.regAddr->setValue(0x33);
    ui.regData->setValue(0x44);
    ui.status->setText("kept");
    ui.writeCamReg->click();
    EXPECT_EQ(cam().registers()[0x33], 0x44);
    EXPECT_EQ(ui.status->text(), "kept");

    // A failed read keeps the shown value.
    disconnectWindow(window);
    ui.regAddr->setValue(0x1D);
    window.readReg();
    EXPECT_EQ(ui.regData->value(), 0x44);
}

}  // namespace
