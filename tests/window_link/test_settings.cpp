// The camera settings page: the write sequences of both register maps, the
// read-back into the controls, Auto Update Settings, the factory register
// file and single register access.
#include "camera_rig.h"

#include "datalink.h"
#include "missing_file_reason.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Writes = std::vector<CamRegisterWrite>;

// Sets the controls of a settings example; each change marks the settings
// as changed.
struct SettingsExample {
    // The examples are brace-initialised by position, so the order of these fields is part of
    // every example: eight numbers, then four switches. Swapping two fields of the same type would
    // still compile.
    int exposure, gain, red, green, blue, contrast, brightness, saturation;
    bool flipHoriz, flipVert, autoExposure, autoWhiteBal;
};

// Qt's value and toggle signals fire when a value really changes, so an example equal to what the
// controls already show would not mark the settings as changed.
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

// Base for the tests of the periodic update, in which one tick either writes changed settings or,
// on models other than 30, reads the camera back.
class WindowSettings : public WindowOnCamera {
protected:
    // Connected, Auto Update Settings on, nothing logged yet.
    void connectUpdating(int model)
    {
        startCamera(model, USB2DYN);
        window.ui.autoUpdateSettings->setChecked(true);
        // Checking the box may itself write to the camera. The wait lets that finish, so that
        // clearing the flag and the log afterwards leaves a clean start for the test.
        ASSERT_TRUE(waitForSession(window));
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

    tick(window);
    // Exposure 500000 divided by 256 gives 1953, or 0x7A1, spread over three registers: 0x45 gets
    // the bits from 10 up (1), 0x10 the next eight (0xE8) and 0x04 the lowest two (1). Both flips
    // add 0xC0 to the last, giving 0xC1. Gain 10 is the 0x0A in register 0x00. Contrast,
    // brightness and saturation are not sent to this model. The whole list is compared because the
    // writes to 0xFF must keep their places between the others.
    const Writes expected = {{0xFF, 0x01}, {0x13, 0xC2}, {0x45, 0x01}, {0x10, 0xE8}, {0x04, 0xC1}, {0x00, 0x0A},
                             {0xFF, 0x00}, {0xC7, 0x40}, {0xCC, 0x01}, {0xCD, 0x02}, {0xCE, 0x03}, {0xFF, 0x01}};
    EXPECT_EQ(cam().registerWrites(), expected);
    EXPECT_FALSE(window.settingsChanged);

    // Nothing changed since: a model-30 camera is not read back.
    cam().clearWireLog();
    tick(window);
    // Checks the raw bytes and not the write log, because a read request would not appear among
    // the register writes.
    EXPECT_TRUE(cam().bytesIn().empty());
}

TEST_F(WindowSettings, OtherModelsWriteSequence)
{
    connectUpdating(20);
    setControls(window, {500000, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, false, false, true, false});

    tick(window);
    // Exposure 500000 is 0x07A120, sent as three bytes with the highest first. The other numbers
    // run from 0x11 to 0x17 without a repeat, so two swapped registers would show. The last three
    // writes carry the switches: no flip, automatic exposure on, automatic white balance off.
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
    tick(window);
    const Writes writes = cam().registerWrites();
    // Must stop the test on a wrong count, since the fixed indexes below would otherwise read past
    // the end.
    ASSERT_EQ(writes.size(), 13u);
    // The ten numeric writes come first, so the switches start at index 10. Compared with the
    // previous test, both flips turn 0x01 into 0x31, automatic exposure off turns 0x29 into 0x28,
    // and automatic white balance on turns 0x08 into 0x18.
    EXPECT_EQ(writes[10], (CamRegisterWrite{0x01, 0x31}));
    EXPECT_EQ(writes[11], (CamRegisterWrite{0x70, 0x28}));
    EXPECT_EQ(writes[12], (CamRegisterWrite{0x80, 0x18}));

    connectUpdating(30);
    setControls(window, {0x300, 0, 0, 0, 0, 0, 0, 0, false, true, true, true});
    tick(window);
    const Writes model30 = cam().registerWrites();
    ASSERT_EQ(model30.size(), 12u);
    EXPECT_EQ(model30[1], (CamRegisterWrite{0x13, 0xC7}));
    // Exposure 0x300 divided by 256 is 3, which fits in the two lowest bits; the vertical flip
    // alone adds 0x40, giving 0x43.
    EXPECT_EQ(model30[4], (CamRegisterWrite{0x04, 0x43}));
    EXPECT_EQ(model30[7], (CamRegisterWrite{0xC7, 0x00}));
}

TEST_F(WindowSettings, ChangeIsDroppedUnlessPageShownAndUpdating)
{
    connectUpdating(20);
    window.ui.tabWidget->setCurrentIndex(0);
    window.ui.gain->setValue(99);
    tick(window);
    // The edit is not kept for later: the tick clears the flag even though nothing was sent, so
    // returning to the page does not write it.
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_FALSE(window.settingsChanged);

    window.ui.tabWidget->setCurrentIndex(1);
    window.ui.autoUpdateSettings->setChecked(false);
    ASSERT_TRUE(waitForSession(window));
    // Unchecking the box writes register 2, which would otherwise be taken for a settings write.
    cam().clearRegisterWrites();
    window.ui.gain->setValue(98);
    tick(window);
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_FALSE(window.settingsChanged);
}

TEST_F(WindowSettings, ReadBackSetsTheControls)
{
    connectUpdating(20);
    CamSim& camera = cam();
    camera.setRegister(0x01, 0x31);
    // Reads as automatic exposure on, although the page itself writes 0x29 for that; the read-back
    // does not look for the exact byte it would have written.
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
    // 0x3F is 63, the most the gain controls take, so green tests the limit itself and blue, with
    // 0xFF, a value beyond it.
    camera.setRegister(0x15, 0x3F);
    camera.setRegister(0x16, 0xFF);

    // Nothing is marked as changed, so on this model the tick reads the camera instead of writing
    // to it.
    tick(window);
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
    // Moving the controls ran their change handlers, which set this text. The flag they raise has
    // to be lowered again, or the next tick would write the values back instead of reading.
    EXPECT_EQ(ui.status->text(), "changed");
    // What the read-back moved is not written back.
    EXPECT_FALSE(window.settingsChanged);

    // The three exposure bytes now make 0xFF0203, or 16712195, far above the control's maximum.
    camera.setRegister(0x73, 0xFF);
    camera.setRegister(0x01, 0x01);
    camera.setRegister(0x70, 0x28);
    tick(window);
    EXPECT_EQ(ui.exposure->value(), 500000);  // clamped
    EXPECT_FALSE(ui.flipHoriz->isChecked());
    EXPECT_FALSE(ui.flipVert->isChecked());
    EXPECT_FALSE(ui.autoExposure->isChecked());
}

TEST_F(WindowSettings, FailedReadBackKeepsTheControls)
{
    connectUpdating(20);
    window.ui.gain->setValue(77);
    // Setting the gain marked the settings as changed; without this reset the tick would write
    // instead of trying the read that has to fail.
    window.settingsChanged = false;
    CamSimFaults faults;
    faults.neverAnswer = true;
    cam().setFaults(faults);
    tick(window);
    EXPECT_EQ(window.ui.gain->value(), 77);
}

TEST_F(WindowOnCamera, AutoUpdateSwitchesGroupsAndRegister2)
{
    startCamera(20, USB2DYN);
    const Ui::LumeyeGUIClass& ui = window.ui;
    cam().clearRegisterWrites();
    ui.autoUpdateSettings->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0}}));
    EXPECT_TRUE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_TRUE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_TRUE(ui.groupBoxPostProcessing->isEnabled());
    EXPECT_FALSE(ui.hue->isEnabled());
    ui.autoUpdateSettings->click();
    ASSERT_TRUE(waitForSession(window));
    // The log was not cleared between the two clicks, so it holds both writes: 0 for switching on,
    // then 16 for switching off.
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0}, {0x02, 16}}));
    EXPECT_FALSE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_FALSE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_FALSE(ui.groupBoxPostProcessing->isEnabled());

    startCamera(30, USB2DYN);
    cam().clearRegisterWrites();
    ui.autoUpdateSettings->click();
    ASSERT_TRUE(waitForSession(window));
    // Model 30 gets no write to register 2, and its post-processing group stays disabled even
    // while updating is on.
    EXPECT_TRUE(cam().registerWrites().empty());
    EXPECT_TRUE(ui.groupBoxImageSettings->isEnabled());
    EXPECT_TRUE(ui.groupBoxColorBalance->isEnabled());
    EXPECT_FALSE(ui.groupBoxPostProcessing->isEnabled());
}

// Runs the factory reset in a folder holding the given file text (none when
// the text is null). The status held an earlier error before.
class FactoryReset : public WindowOnCamera {
protected:
    // Can be called repeatedly in one test: the camera is started afresh and the file is
    // overwritten. The faults are set after connecting, because a camera that is silent from the
    // start would not pass the camera check.
    void resetWith(const char* fileText, CamSimFaults faults = CamSimFaults())
    {
        startCamera(20, USB2DYN);
        cam().setFaults(faults);
        cam().clearRegisterWrites();
        cam().clearWireLog();
        if (fileText) {
            QFile file(folder.filePath("camerareg15.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Writes up to the terminating zero. The file is closed when the block ends, so its
            // content is on disk before the reset reads it.
            file.write(fileText);
        }
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        window.ui.status->setText("Error Reading camerareg15.txt: an earlier run");
        window.ui.resetDefault->click();
        // The folder is switched back before the session is waited for, so the reset has to find
        // its file while the click is being handled.
        QDir::setCurrent(previous);
        ASSERT_TRUE(waitForSession(window));
    }
    // The file's full path, as the messages name it: in the system's own
    // form (C:\... on Windows).
    QString fullPath() const { return QDir::toNativeSeparators(folder.filePath("camerareg15.txt")); }

    QTemporaryDir folder;
};

TEST_F(FactoryReset, WritesEachPairAndSaysSo)
{
    // Pairs are formed from words, not lines: 56 ends one line and its value 78 starts the next.
    // Tabs, a carriage return and both letter cases are accepted, which makes four pairs.
    resetWith("50 80\n12 34 56\n\t78\r\n9a BC\n");
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x50, 0x80}, {0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}}));
    EXPECT_EQ(window.ui.status->text(), "Factory Settings Written: all 4 register writes answered");
}

// A file with any bad word writes nothing at all (a half-restored camera is
// worse than none) and names the file in full and the line.
TEST_F(FactoryReset, BadFileWritesNothing)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"10 20\nzz 30 40\n", " line 2: 'zz' is not a hexadecimal number; nothing written"},
        {"10 20\n30\n", " line 2: register 30 has no value; nothing written"},
        {"10 20 30 zz\n40 50\n", " line 1: 'zz' is not a hexadecimal number; nothing written"},
        // 100 would wrap onto register 0, -1 onto 0xFF.
        {"10 20\n100 05\n", " line 2: register 100 is outside 00..FF; nothing written"},
        {"-1 7\n", " line 1: register -1 is outside 00..FF; nothing written"},
        {"10 20\n\n30 40 0x1FF 1\n", " line 3: register 0x1FF is outside 00..FF; nothing written"},
        // 180 would be written as 80, -1 as FF.
        {"05 180\n", " line 1: value 180 is outside 00..FF; nothing written"},
        {"05 06\n07 -1\n", " line 2: value -1 is outside 00..FF; nothing written"},
        {"\n\n", " holds no register pairs; nothing written"},
    };
    for (const auto& c : cases) {
        // Adds the file text to any failure message, since all cases share the same checks.
        SCOPED_TRACE(c.text);
        resetWith(c.text);
        EXPECT_TRUE(cam().registerWrites().empty());
        EXPECT_TRUE(cam().bytesIn().empty()) << "the camera heard nothing";
        EXPECT_EQ(window.ui.status->text().toStdString(),
                  "Error Reading camerareg15.txt: " + fullPath().toStdString() + c.problem);
    }
}

TEST_F(FactoryReset, MissingFileNamesWhereItLooked)
{
    resetWith(nullptr);
    // The reason is taken from the same helper the test includes, so the expected text follows
    // whatever it reports for this path.
    EXPECT_EQ(window.ui.status->text().toStdString(),
              "Error Opening camerareg15.txt: " + fullPath().toStdString() +
                  " cannot be opened: " + missingFileReason(folder.filePath("camerareg15.txt")));
    EXPECT_TRUE(cam().registerWrites().empty());
}

// Every pair is still sent; the status names the first register that got
// no answer and warns that the camera may be half set.
TEST_F(FactoryReset, UnansweredWritesAreNamed)
{
    CamSimFaults silent;
    silent.neverAnswer = true;
    resetWith("5A 10\n5B 11\n5C 12\n", silent);
    // Three pairs go unanswered: the first, 0x5A, is named and the remaining two are counted.
    EXPECT_EQ(window.ui.status->text(), "Error Writing Factory Settings: register 0x5A and 2 others got no answer "
                                        "(3 of 3 writes); the camera may be half set");
}

TEST_F(WindowOnCamera, ReadAndWriteSingleRegisters)
{
    startCamera(30, USB2DYN);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ui.regAddr->setValue(0x1D);
    ui.readCamReg->click();
    ASSERT_TRUE(waitForSession(window));
    // The emulated camera holds this value from the start; the test has not written it.
    EXPECT_EQ(ui.regData->value(), 0xA2);
    EXPECT_EQ(ui.regData->text().toUpper(), "A2");

    ui.regAddr->setValue(0x33);
    ui.regData->setValue(0x44);
    // A marker text, showing that a successful write leaves the status line alone.
    ui.status->setText("kept");
    ui.writeCamReg->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(cam().registers()[0x33], 0x44);
    EXPECT_EQ(ui.status->text(), "kept");

    // A failed read keeps the shown value.
    disconnectWindow(window);
    ui.regAddr->setValue(0x1D);
    // Called directly because disconnecting disables the register group, where a click would do
    // nothing. Register 0x1D held 0xA2, so the 0x44 still shown comes from the earlier write and
    // not from a read.
    window.readReg();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(ui.regData->value(), 0x44);
}

}  // namespace
