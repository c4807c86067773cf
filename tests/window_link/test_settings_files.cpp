// Save Camera Settings… and Load Camera Settings… against the camera
// emulator, through the real buttons and file dialogs: the file holds the
// settings read back as register pairs in the order of the settings write
// sequence, stands beside the last table, follows the rules of LUT files,
// and loads back register for register with the factory file's checks,
// after which a read-back shows the values on the page.
#include "camera_rig.h"

#include "dialog_answer.h"
#include "tabledocument.h"
#include "windowmenubar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using Writes = std::vector<CamRegisterWrite>;

// The registers of the settings write sequence (other models), in order.
const int SEQUENCE[] = {0x73, 0x74, 0x75, 0x14, 0x15, 0x16, 0x17, 0x5A, 0x5B, 0x5C, 0x01, 0x70, 0x80};

// Settings a camera may hold, each register its own value; the three
// registers whose writes encode only some bits hold those bits alone.
void setDistinctSettings(CamSim& camera, uint8_t seed)
{
    for (size_t i = 0; i < 10; ++i)
        camera.setRegister(SEQUENCE[i], uint8_t(seed + 3 * i));
    camera.setRegister(0x73, 0x01);  // exposure within the slider's range
    camera.setRegister(0x01, 0x21);
    camera.setRegister(0x70, 0x28);
    camera.setRegister(0x80, 0x18);
}

std::string fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void writeText(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

// The sequence's registers as the camera holds them, one pair a line.
std::string sequenceText(CamSim& camera)
{
    const std::array<uint8_t, 256> registers = camera.registers();
    std::string text;
    for (int address : SEQUENCE) {
        char line[16];
        snprintf(line, sizeof line, "%02X %02X\n", address, registers[size_t(address)]);
        text += line;
    }
    return text;
}

class SettingsFiles : public WindowOnCamera {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Saves through the button, the dialog answered with name (and then the
    // questions with button).
    DialogAnswer* saveAs(const QString& name, QMessageBox::StandardButton button = QMessageBox::Yes)
    {
        answer.reset(new DialogAnswer(name, QString(), button));
        window.ui.saveCameraSettings->click();
        EXPECT_TRUE(waitForSession(window));
        return answer.get();
    }
    DialogAnswer* load(const QString& name)
    {
        answer.reset(new DialogAnswer(name));
        window.ui.loadCameraSettings->click();
        EXPECT_TRUE(waitForSession(window));
        return answer.get();
    }

    QTemporaryDir folder;
    std::unique_ptr<DialogAnswer> answer;
};

TEST_F(SettingsFiles, SavedFileHoldsTheSettingsReadBackInTheirWriteOrder)
{
    startCamera(20, USB2DYN);
    setDistinctSettings(cam(), 0x30);
    cam().clearRegisterWrites();
    saveAs(path("robot.txt"));
    EXPECT_EQ(fileText(path("robot.txt")), sequenceText(cam()));
    // The read-back is all that went to the camera besides the check.
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x02, 0x00}}));
    EXPECT_EQ(window.ui.status->text(), "Camera Settings Saved: 13 registers in robot.txt");
    // The page shows what was saved.
    EXPECT_EQ(window.ui.gainValue->value(), cam().registers()[0x17]);
    EXPECT_TRUE(window.ui.flipHoriz->isChecked());
    EXPECT_FALSE(window.settingsChanged);
}

// The file loads back register for register, with the factory file's
// parser; a read-back then puts the camera's values on the page.
TEST_F(SettingsFiles, LoadWritesTheFileBackAndReadsTheSettingsOntoThePage)
{
    startCamera(20, USB2DYN);
    setDistinctSettings(cam(), 0x30);
    saveAs(path("robot.txt"));
    const std::string saved = sequenceText(cam());

    setDistinctSettings(cam(), 0x50);
    cam().setRegister(0x70, 0x29);
    cam().clearRegisterWrites();
    window.ui.status->setText("before");
    load(path("robot.txt"));
    EXPECT_EQ(sequenceText(cam()), saved);
    const Writes writes = cam().registerWrites();
    ASSERT_EQ(writes.size(), 14u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(writes[i].address, SEQUENCE[i]) << i;
    EXPECT_EQ(writes[13], (CamRegisterWrite{0x02, 0x00})) << "the read-back after the load";
    EXPECT_EQ(window.ui.status->text(), "Camera Settings Loaded: all 13 register writes answered");
    EXPECT_EQ(window.ui.gainValue->value(), 0x30 + 3 * 6);
    EXPECT_EQ(window.ui.contrastValue->value(), 0x30 + 3 * 7);
    EXPECT_FALSE(window.ui.autoExposure->isChecked());
    EXPECT_TRUE(window.ui.autoWhiteBal->isChecked());
    EXPECT_FALSE(window.settingsChanged);
}

// Load takes a factory file too, with the same checks and messages: a file
// with any bad word writes nothing.
TEST_F(SettingsFiles, LoadChecksTheFileWholeFirst)
{
    startCamera(20, USB2DYN);
    writeText(path("factory.txt"), "50 80\n12 34\n");
    cam().clearRegisterWrites();
    load(path("factory.txt"));
    EXPECT_EQ(cam().registerWrites(), (Writes{{0x50, 0x80}, {0x12, 0x34}, {0x02, 0x00}}));
    EXPECT_EQ(window.ui.status->text(), "Camera Settings Loaded: all 2 register writes answered");

    writeText(path("bad.txt"), "73 01\n74 zz\n");
    ASSERT_TRUE(waitForSession(window));
    cam().clearRegisterWrites();
    cam().clearWireLog();
    load(path("bad.txt"));
    EXPECT_TRUE(cam().bytesIn().empty()) << "the camera heard nothing";
    EXPECT_EQ(window.ui.status->text().toStdString(),
              "Error Loading Camera Settings: " + QDir::toNativeSeparators(path("bad.txt")).toStdString() +
                  " line 2: 'zz' is not a hexadecimal number; nothing written");

#ifndef _WIN32
    // A FIFO is refused at once, without waiting for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    load(path("pipe.txt"));
    EXPECT_TRUE(cam().bytesIn().empty());
    EXPECT_EQ(window.ui.status->text().toStdString(), "Error Loading Camera Settings: " +
                                                          path("pipe.txt").toStdString() +
                                                          " is a FIFO, not a regular file");
#endif
}

// The name offered stands beside the last table, named after it.
TEST_F(SettingsFiles, DefaultNameStandsBesideTheLastTable)
{
    startCamera(20, USB2DYN);
    ASSERT_TRUE(QDir(folder.path()).mkdir("tables"));
    const QString table = folder.filePath("tables/ball.lut");
    writeText(table, std::string(LUT_SIZE, '\1'));
    {
        DialogAnswer open(table);
        window.ui.pushButton_load->click();
    }
    ASSERT_EQ(window.ui.status->text(), "LUT Loaded Successfully");
    const DialogAnswer* saved = saveAs(folder.filePath("tables/ball.camera.txt"));
    EXPECT_EQ(saved->startName, "ball.camera.txt");
    EXPECT_EQ(saved->startFolder, QFileInfo(table).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("tables/ball.camera.txt")));
    const DialogAnswer* loaded = load(folder.filePath("tables/ball.camera.txt"));
    EXPECT_EQ(loaded->startName, "ball.camera.txt");
    EXPECT_EQ(window.ui.status->text(), "Camera Settings Loaded: all 13 register writes answered");
}

// A name without an extension gets .txt, and the user is asked before the
// file of that name is replaced; a "No" writes nothing.
TEST_F(SettingsFiles, NameWithoutExtensionGetsTxtAndAReplaceIsAsked)
{
    startCamera(20, USB2DYN);
    saveAs(path("robot"));
    EXPECT_TRUE(QFileInfo::exists(path("robot.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("robot")));

    writeText(path("robot.txt"), "keep me\n");
    const DialogAnswer* declined = saveAs(path("robot"), QMessageBox::No);
    ASSERT_EQ(declined->questions.size(), 1);
    EXPECT_NE(declined->questions[0].indexOf("robot.txt already exists"), -1);
    EXPECT_EQ(fileText(path("robot.txt")), "keep me\n");
    const DialogAnswer* replaced = saveAs(path("robot"), QMessageBox::Yes);
    EXPECT_EQ(replaced->questions.size(), 1);
    EXPECT_EQ(fileText(path("robot.txt")), sequenceText(cam()));
}

// A save that cannot be made leaves an existing file as it was and says why.
TEST_F(SettingsFiles, FailedSaveKeepsTheFileAndSaysWhy)
{
    startCamera(20, USB2DYN);
    CamSimFaults silent;
    silent.neverAnswer = true;
    writeText(path("robot.txt"), "keep me\n");
    cam().setFaults(silent);
    saveAs(path("robot.txt"));
    EXPECT_EQ(fileText(path("robot.txt")), "keep me\n");
    EXPECT_EQ(window.ui.status->text(),
              "Error Saving Camera Settings: the camera did not answer the settings read-back; nothing written");
    cam().setFaults(CamSimFaults());

#ifndef _WIN32
    // A FIFO that no program reads from is no place for the settings.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    saveAs(path("pipe.txt"));
    EXPECT_EQ(window.ui.status->text(),
              "Error Saving Camera Settings: pipe.txt is a FIFO that no program reads from");
#endif
}

// A model-30 camera cannot be read back: its file holds the page's values
// in its own sequence, and a load sets the page from the file's pairs.
TEST_F(SettingsFiles, Model30SavesThePageAndLoadsOntoIt)
{
    startCamera(30, USB2DYN);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ui.exposure->setValue(500000);
    ui.gain->setValue(10);
    ui.redGain->setValue(1);
    ui.greenGain->setValue(2);
    ui.blueGain->setValue(3);
    ui.flipHoriz->setChecked(true);
    ui.flipVert->setChecked(true);
    cam().clearRegisterWrites();
    cam().clearWireLog();
    saveAs(path("model30.txt"));
    EXPECT_EQ(fileText(path("model30.txt")),
              "FF 01\n13 C2\n45 01\n10 E8\n04 C1\n00 0A\nFF 00\nC7 40\nCC 01\nCD 02\nCE 03\nFF 01\n");
    EXPECT_TRUE(cam().bytesIn().empty()) << "nothing to read back";

    ui.exposure->setValue(0);
    ui.gain->setValue(0);
    ui.blueGain->setValue(60);
    ui.flipVert->setChecked(false);
    ui.autoWhiteBal->setChecked(true);
    window.settingsChanged = false;
    load(path("model30.txt"));
    EXPECT_EQ(cam().registerWrites().size(), 12u);
    EXPECT_EQ(ui.exposureValue->value(), 500000 & ~0xFF);  // the model keeps no lowest byte
    EXPECT_EQ(ui.gainValue->value(), 10);
    EXPECT_EQ(ui.blueGainValue->value(), 3);
    EXPECT_TRUE(ui.flipVert->isChecked());
    EXPECT_FALSE(ui.autoWhiteBal->isChecked());
    EXPECT_FALSE(window.settingsChanged);
    EXPECT_EQ(ui.status->text(), "Camera Settings Loaded: all 12 register writes answered");
}

// The File menu's entries click the buttons.
TEST_F(SettingsFiles, FromTheFileMenu)
{
    startCamera(20, USB2DYN);
    const WindowMenuBar::Commands& c = window.menuBar->commands;
    ASSERT_TRUE(c.saveCameraSettings->isEnabled());
    {
        DialogAnswer answer(path("menu.txt"));
        c.saveCameraSettings->trigger();
        ASSERT_TRUE(waitForSession(window));
    }
    EXPECT_EQ(fileText(path("menu.txt")), sequenceText(cam()));
    cam().clearRegisterWrites();
    {
        DialogAnswer answer(path("menu.txt"));
        c.loadCameraSettings->trigger();
        ASSERT_TRUE(waitForSession(window));
    }
    EXPECT_EQ(cam().registerWrites().size(), 14u);
}

}  // namespace
