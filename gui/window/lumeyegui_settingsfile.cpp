// Camera settings as a file: the settings page saved as a register file in
// the factory file's format, beside the table trained under them, and such
// a file (or any register file) loaded back into the camera. A save reads
// the camera's settings back first, so the file holds what the camera
// works with; a model-30 camera, which has no read-back, gets the page's
// values as the window writes them. The files follow the rules of LUT
// files: the extension added to a name without one, the question before
// an existing file is replaced, a regular file replaced only once
// complete, and only regular files read.
#include "lumeyegui.h"

#include "factoryfile.h"
#include "tabledocument.h"
#include "userfile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
QString settingsFilter()
{
    return LumeyeGUI::tr("Camera settings (*.txt)");
}
}  // namespace

void LumeyeGUI::saveCameraSettingsClicked()
{
    if (!link)
        return;
    const QString caption = tr("Save Camera Settings");
    const QString typed =
        QFileDialog::getSaveFileName(this, caption, cameraSettingsNameFor(table->fileName()), settingsFilter());
    if (typed.isEmpty())
        return;
    const QString fileName = savingName(this, typed, QStringLiteral("txt"), caption);
    if (fileName.isEmpty())
        return;
    if (session->cameraModel() == CAM_MODEL_30) {
        writeSettingsFile(fileName, settingsOfControls());
        return;
    }
    writePendingSettings();
    settingsFileToSave = fileName;
    session->readSettingsToSave();
}

// The settings read back are shown on the page and saved.
void LumeyeGUI::settingsToSaveRead(const CameraOutcome& outcome, const QByteArray& registers)
{
    const QString fileName = settingsFileToSave;
    settingsFileToSave.clear();
    if (outcome.lost)
        return;
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Save Camera Settings cancelled; nothing written"));
        return;
    }
    if (!outcome.ok) {
        ui.status->setText(QStringLiteral("Error Saving Camera Settings: the camera did not answer the settings "
                                          "read-back; nothing written"));
        return;
    }
    const CameraSettings camera = settingsFromRegisters(reinterpret_cast<const unsigned char*>(registers.constData()));
    noteCameraAutoModes(camera);
    showCameraSettings(camera);
    writeSettingsFile(fileName, camera);
}

void LumeyeGUI::writeSettingsFile(const QString& fileName, const CameraSettings& settings)
{
    const std::vector<RegisterWrite> writes = settingsWrites(settings, session->cameraModel());
    QString why;
    if (!writeOutputFile(fileName, QByteArray::fromStdString(registerFileText(writes)), false, &why)) {
        ui.status->setText(QStringLiteral("Error Saving Camera Settings: ") + QFileInfo(fileName).fileName() + ' ' +
                           why);
        return;
    }
    if (QFileInfo(fileName).isFile())
        rememberFolder(CAMERA_SETTINGS_FOLDER, fileName);
    ui.status->setText(QStringLiteral("Camera Settings Saved: %1 registers in %2")
                           .arg(writes.size())
                           .arg(QFileInfo(fileName).fileName()));
}

// Read and checked whole before a register is written, as the factory
// file is: a file with any bad word writes nothing.
void LumeyeGUI::loadCameraSettingsClicked()
{
    if (!link)
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Load Camera Settings"),
                                                          cameraSettingsNameFor(table->fileName()), settingsFilter());
    if (fileName.isEmpty())
        return;
    const FactoryFile file = readRegisterFile(fileName);
    if (file.problem != FACTORY_OK) {
        ui.status->setText(QStringLiteral("Error Loading Camera Settings: ") +
                           QString::fromLocal8Bit(factoryProblemText(file).c_str()));
        return;
    }
    rememberFolder(CAMERA_SETTINGS_FOLDER, fileName);
    settingsFileLoaded = file.writes;
    session->loadSettings(file.writes);
}

// Then the page shows what the camera holds: read back, or for a model-30
// camera, which cannot be read back, the page's values as the file's pairs
// changed them. A load stopped with Abort Write says how far it came.
void LumeyeGUI::settingsLoaded(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written)
{
    const std::vector<RegisterWrite> sent(settingsFileLoaded.begin(), settingsFileLoaded.begin() + written);
    settingsFileLoaded.clear();
    if (outcome.lost)
        return;
    const QString how = QString::fromStdString(factoryOutcomeText(unanswered, size_t(written)));
    QString text;
    if (outcome.cancelled)
        text = QStringLiteral("Camera Settings Aborted after %1 register writes; the camera may be half set")
                   .arg(written);
    else if (unanswered.empty())
        text = QStringLiteral("Camera Settings Loaded: ") + how;
    else
        text = QStringLiteral("Error Loading Camera Settings: ") + how;
    if (written > 0 && session->cameraModel() == CAM_MODEL_30) {
        const CameraSettings loaded = settingsAfterModel30Writes(sent, settingsOfControls());
        noteCameraAutoModes(loaded);
        showCameraSettings(loaded);
    } else if (written > 0) {
        settingsChanged = false;
        readBackKeepsStatus = true;
        session->readSettings();
    }
    ui.status->setText(text);
}
