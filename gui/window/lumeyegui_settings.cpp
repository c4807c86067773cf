// The camera settings page: the controls only mark the settings as changed,
// and the timer tick has them all written to the camera or read back. Also
// the factory register file and raw access to single registers. The
// register traffic runs in the camera session's thread.
#include "lumeyegui.h"

#include "factoryfile.h"

namespace {
const char FACTORY_FILE[] = "camerareg15.txt";
}  // namespace

void LumeyeGUI::camSettingChanged()
{
    settingsChanged = true;
    ++settingsGeneration;
    ui.status->setText(QStringLiteral("changed"));
}

void LumeyeGUI::toggleAutoUpdate(bool checked)
{
    if (!link)
        return;
    const bool model30 = session->cameraModel() == CAM_MODEL_30;
    if (!model30)
        session->writeSettings({{AUTO_UPDATE_REGISTER, checked ? AUTO_UPDATE_ON : AUTO_UPDATE_OFF}});
    ui.groupBoxImageSettings->setEnabled(checked);
    ui.groupBoxColorBalance->setEnabled(checked);
    // The model-30 register map has no contrast, brightness or saturation.
    ui.groupBoxPostProcessing->setEnabled(checked && !model30);
}

CameraSettings LumeyeGUI::settingsOfControls() const
{
    CameraSettings s;
    s.exposure = ui.exposure->value();
    s.gain = ui.gain->value();
    s.redGain = ui.redGain->value();
    s.greenGain = ui.greenGain->value();
    s.blueGain = ui.blueGain->value();
    s.contrast = ui.contrast->value();
    s.brightness = ui.brightness->value();
    s.saturation = ui.saturation->value();
    s.flipHoriz = ui.flipHoriz->isChecked();
    s.flipVert = ui.flipVert->isChecked();
    s.autoExposure = ui.autoExposure->isChecked();
    s.autoWhiteBal = ui.autoWhiteBal->isChecked();
    return s;
}

// In the order the camera's registers are read back; the sliders clamp
// values beyond their range.
void LumeyeGUI::showSettings(const CameraSettings& s)
{
    ui.exposure->setValue(s.exposure);
    ui.gain->setValue(s.gain);
    ui.contrast->setValue(s.contrast);
    ui.brightness->setValue(s.brightness);
    ui.saturation->setValue(s.saturation);
    ui.flipHoriz->setChecked(s.flipHoriz);
    ui.flipVert->setChecked(s.flipVert);
    ui.autoExposure->setChecked(s.autoExposure);
    ui.autoWhiteBal->setChecked(s.autoWhiteBal);
    ui.redGain->setValue(s.redGain);
    ui.greenGain->setValue(s.greenGain);
    ui.blueGain->setValue(s.blueGain);
}

// The controls follow the camera's registers, and what the read-back moves
// is not written back. A failed read leaves every control as it was; so
// does a read-back that arrives after the user changed a control
// meanwhile: that change is written on the next tick instead.
void LumeyeGUI::settingsRead(const CameraOutcome& outcome, const QByteArray& registers)
{
    if (!outcome.ok || settingsChanged)
        return;
    showSettings(settingsFromRegisters(reinterpret_cast<const unsigned char*>(registers.constData())));
    settingsChanged = false;
}

// Writes the register/value pairs of the factory file in file order. The
// file is read and checked whole first: any bad word, a number outside
// 00..FF or a file that is no register file makes it write nothing and
// name the line.
void LumeyeGUI::resetFactory()
{
    if (!link)
        return;
    const FactoryFile file = readFactoryFile(FACTORY_FILE);
    if (file.problem == FACTORY_CANNOT_OPEN) {
        ui.status->setText(QStringLiteral("Error Opening camerareg15.txt: ") +
                           QString::fromLocal8Bit(factoryProblemText(file).c_str()));
        return;
    }
    if (file.problem != FACTORY_OK) {
        ui.status->setText(QStringLiteral("Error Reading camerareg15.txt: ") +
                           QString::fromLocal8Bit(factoryProblemText(file).c_str()));
        return;
    }
    session->resetFactory(file.writes);
}

// After the writes the status says how they went, replacing any earlier
// message. A reset stopped with Cancel says how far it came.
void LumeyeGUI::factoryReset(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written)
{
    if (outcome.lost)
        return;
    const QString sent = QString::fromStdString(factoryOutcomeText(unanswered, size_t(written)));
    if (outcome.cancelled)
        ui.status->setText(QStringLiteral("Factory Settings Aborted after %1 register writes; the camera may be half set")
                               .arg(written));
    else if (unanswered.empty())
        ui.status->setText(QStringLiteral("Factory Settings Written: ") + sent);
    else
        ui.status->setText(QStringLiteral("Error Writing Factory Settings: ") + sent);
}

void LumeyeGUI::readReg()
{
    if (link)
        session->readRegister(ui.regAddr->value());
}

// A failed read leaves regData as it was: the byte is defined only on success.
void LumeyeGUI::registerRead(const CameraOutcome& outcome, int value)
{
    if (outcome.ok)
        ui.regData->setValue(value);
}

void LumeyeGUI::writeReg()
{
    if (link)
        session->writeRegister(ui.regAddr->value(), ui.regData->value());
}
