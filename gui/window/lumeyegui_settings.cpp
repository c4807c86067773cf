// The camera settings page: the controls only mark the settings as changed,
// and the timer tick has them all written to the camera or read back. Each
// slider shows its value, which can be edited there too. Lock Colours
// switches the camera's automatic modes off at the values it has settled
// on. Also the factory register file and raw access to single registers.
// The register traffic runs in the camera session's thread.
#include "lumeyegui.h"

#include "factoryfile.h"

#include <utility>

namespace {
const char FACTORY_FILE[] = "camerareg15.txt";

QString lockRefusedText()
{
    return QStringLiteral("Lock Colours needs the camera's settings read back, which a model 3.0 camera cannot do; "
                          "switch Auto Exposure and Auto White Bal. off by hand instead");
}

// Which of the camera's automatic modes are on, as the drift hint names them.
QString autoModesText(bool exposure, bool whiteBalance)
{
    if (exposure && whiteBalance)
        return QStringLiteral("Auto Exposure and Auto White Bal. are");
    return exposure ? QStringLiteral("Auto Exposure is") : QStringLiteral("Auto White Bal. is");
}
}  // namespace

// A value typed or stepped beside a slider moves the slider, and only the
// slider's change marks the settings as changed: the values reach the
// camera exactly as the slider's own do. The value follows the slider,
// also when a read-back moves it (clamped to its range).
void LumeyeGUI::setUpSettingsPage()
{
    const std::pair<QSlider*, QSpinBox*> values[] = {
        {ui.exposure, ui.exposureValue},     {ui.gain, ui.gainValue},
        {ui.redGain, ui.redGainValue},       {ui.greenGain, ui.greenGainValue},
        {ui.blueGain, ui.blueGainValue},     {ui.contrast, ui.contrastValue},
        {ui.brightness, ui.brightnessValue}, {ui.saturation, ui.saturationValue},
    };
    for (const auto& [slider, value] : values) {
        // Beside its slider at its own width; the room to spare goes to the
        // gaps between the sliders.
        value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        value->setRange(slider->minimum(), slider->maximum());
        value->setValue(slider->value());
        connect(slider, &QSlider::valueChanged, value, &QSpinBox::setValue);
        connect(value, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    }
    connect(ui.hue, &QSlider::valueChanged, ui.hueValue, QOverload<int>::of(&QLabel::setNum));
    connect(ui.lockColours, &QPushButton::clicked, this, &LumeyeGUI::lockColoursClicked);
    connect(ui.saveCameraSettings, &QPushButton::clicked, this, &LumeyeGUI::saveCameraSettingsClicked);
    connect(ui.loadCameraSettings, &QPushButton::clicked, this, &LumeyeGUI::loadCameraSettingsClicked);
}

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

void LumeyeGUI::showCameraSettings(const CameraSettings& settings)
{
    showSettings(settings);
    settingsChanged = false;
}

void LumeyeGUI::writePendingSettings()
{
    if (!settingsChanged || !ui.autoUpdateSettings->isChecked() || !settingsPageActive() || !session->portOpen())
        return;
    const CameraSettings pending = settingsOfControls();
    session->writeSettings(settingsWrites(pending, session->cameraModel()));
    noteCameraAutoModes(pending);
    settingsChanged = false;
}

// The controls follow the camera's registers, and what the read-back moves
// is not written back. A failed read leaves every control as it was; so
// does a read-back that arrives after the user changed a control
// meanwhile: that change is written on the next tick instead.
void LumeyeGUI::settingsRead(const CameraOutcome& outcome, const QByteArray& registers)
{
    const bool keepStatus = std::exchange(readBackKeepsStatus, false);
    if (!outcome.ok)
        return;
    const CameraSettings camera = settingsFromRegisters(reinterpret_cast<const unsigned char*>(registers.constData()));
    noteCameraAutoModes(camera);
    if (settingsChanged)
        return;
    const QString status = ui.status->text();
    showCameraSettings(camera);
    if (keepStatus)
        ui.status->setText(status);
}

void LumeyeGUI::noteCameraAutoModes(const CameraSettings& settings)
{
    cameraAutoExposure = settings.autoExposure;
    cameraAutoWhiteBal = settings.autoWhiteBal;
}

// The hint follows the edit's own text, on a line of its own.
void LumeyeGUI::noteTrainingEdit()
{
    if (driftHintGiven || !(cameraAutoExposure || cameraAutoWhiteBal) || !session->portOpen() ||
        session->cameraModel() == CAM_MODEL_30)
        return;
    driftHintGiven = true;
    ui.status->setText(ui.status->text() + '\n' + autoModesText(cameraAutoExposure, cameraAutoWhiteBal) +
                       QStringLiteral(" on: the table may drift while the camera adjusts. Lock Colours (Camera "
                                      "menu) keeps the colours as they are now."));
}

// Reads the settings back, then writes them with both automatic modes off:
// the exposure and colour gains stay where the camera has settled. Switching
// the two boxes back on undoes it.
void LumeyeGUI::lockColoursClicked()
{
    if (!link)
        return;
    if (session->cameraModel() == CAM_MODEL_30) {
        ui.status->setText(lockRefusedText());
        return;
    }
    writePendingSettings();
    session->lockColours();
}

// The page shows what the camera now holds, and the status line what was
// kept.
void LumeyeGUI::coloursLocked(const CameraOutcome& outcome, const QByteArray& registers,
                              const std::vector<int>& unanswered)
{
    if (outcome.lost)
        return;
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Lock Colours cancelled; nothing written"));
        return;
    }
    if (!outcome.ok) {
        ui.status->setText(QStringLiteral("Error Locking Colours: the camera did not answer the settings read-back; "
                                          "nothing written"));
        return;
    }
    const CameraSettings locked =
        lockedSettings(settingsFromRegisters(reinterpret_cast<const unsigned char*>(registers.constData())));
    showCameraSettings(locked);
    if (unanswered.empty()) {
        noteCameraAutoModes(locked);
        ui.status->setText(QString::fromStdString(lockedText(locked)));
        return;
    }
    const size_t writes = settingsWrites(locked, session->cameraModel()).size();
    ui.status->setText(QStringLiteral("Error Locking Colours: ") +
                       QString::fromStdString(factoryOutcomeText(unanswered, writes)));
}

// Lock Colours needs the read-back, which a model-30 camera does not have.
void LumeyeGUI::enableSettingsCommands(bool connected)
{
    chrome->gate().setEnabled(ui.lockColours, connected && session->cameraModel() != CAM_MODEL_30);
    chrome->gate().setEnabled(ui.saveCameraSettings, connected);
    chrome->gate().setEnabled(ui.loadCameraSettings, connected);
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
