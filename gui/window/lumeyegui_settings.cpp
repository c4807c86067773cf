// The camera settings page: the controls only mark the settings as changed,
// and the timer tick writes them all to the camera or reads them back. Also
// the factory register file and raw access to single registers.
#include "lumeyegui.h"

#include "datalink.h"
#include "factoryfile.h"

#include <QProgressDialog>

#include <vector>

namespace {
const int AUTO_UPDATE_REGISTER = 0x02;
const int AUTO_UPDATE_ON = 0;
const int AUTO_UPDATE_OFF = 16;
const int READ_BACK_COUNT = 160;  // registers 0x00 to 0x9F
const char FACTORY_FILE[] = "camerareg15.txt";
const int PROGRESS_SHOW_MS = 100;
}  // namespace

void LumeyeGUI::camSettingChanged()
{
    settingsChanged = true;
    ui.status->setText(QStringLiteral("changed"));
}

void LumeyeGUI::toggleAutoUpdate(bool checked)
{
    if (!link)
        return;
    const bool model30 = link->camModel == CAM_MODEL_30;
    if (!model30) {
        LinkBusy busy(this);
        link->writeRegister(AUTO_UPDATE_REGISTER, checked ? AUTO_UPDATE_ON : AUTO_UPDATE_OFF);
    }
    ui.groupBoxImageSettings->setEnabled(checked);
    ui.groupBoxColorBalance->setEnabled(checked);
    // The model-30 register map has no contrast, brightness or saturation.
    ui.groupBoxPostProcessing->setEnabled(checked && !model30);
}

// All settings at once, in the camera's register order; the results of the
// single writes are not checked, the rest still go out.
void LumeyeGUI::writeSettings()
{
    if (link->camModel == CAM_MODEL_30) {
        writeSettingsModel30();
        return;
    }
    const int exposure = ui.exposure->value();
    int flips = 0x01;
    if (ui.flipHoriz->isChecked())
        flips += 0x20;
    if (ui.flipVert->isChecked())
        flips += 0x10;
    const int writes[][2] = {
        {0x73, (exposure >> 16) & 0xFF},
        {0x74, (exposure >> 8) & 0xFF},
        {0x75, exposure & 0xFF},
        {0x14, ui.redGain->value()},
        {0x15, ui.greenGain->value()},
        {0x16, ui.blueGain->value()},
        {0x17, ui.gain->value()},
        {0x5A, ui.contrast->value()},
        {0x5B, ui.brightness->value()},
        {0x5C, ui.saturation->value()},
        {0x01, flips},
        {0x70, ui.autoExposure->isChecked() ? 0x29 : 0x28},
        {0x80, ui.autoWhiteBal->isChecked() ? 0x18 : 0x08},
    };
    for (const auto& write : writes)
        link->writeRegister(write[0], write[1]);
}

// Register 0xFF selects the bank: 1 for exposure, flips and gain, 0 for the
// white balance and colour gains, and 1 again at the end.
void LumeyeGUI::writeSettingsModel30()
{
    const int exposure = ui.exposure->value();
    int flipsAndExposure = (exposure >> 8) & 3;
    if (ui.flipHoriz->isChecked())
        flipsAndExposure |= 0x80;
    if (ui.flipVert->isChecked())
        flipsAndExposure |= 0x40;
    const int writes[][2] = {
        {0xFF, 1},
        {0x13, ui.autoExposure->isChecked() ? 0xC7 : 0xC2},
        {0x45, (exposure >> 18) & 0xFF},
        {0x10, (exposure >> 10) & 0xFF},
        {0x04, flipsAndExposure},
        {0x00, ui.gain->value()},
        {0xFF, 0},
        {0xC7, ui.autoWhiteBal->isChecked() ? 0x00 : 0x40},
        {0xCC, ui.redGain->value()},
        {0xCD, ui.greenGain->value()},
        {0xCE, ui.blueGain->value()},
        {0xFF, 1},
    };
    for (const auto& write : writes)
        link->writeRegister(write[0], write[1]);
}

// The controls follow the camera's registers; the sliders clamp values
// beyond their range. A failed read leaves every control as it was.
void LumeyeGUI::readSettingsBack()
{
    link->writeRegister(AUTO_UPDATE_REGISTER, AUTO_UPDATE_ON);
    unsigned char regs[READ_BACK_COUNT];
    if (!link->readRegisters(0, READ_BACK_COUNT, regs))
        return;
    ui.exposure->setValue(regs[0x73] * 65536 + regs[0x74] * 256 + regs[0x75]);
    ui.gain->setValue(regs[0x17]);
    ui.contrast->setValue(regs[0x5A]);
    ui.brightness->setValue(regs[0x5B]);
    ui.saturation->setValue(regs[0x5C]);
    ui.flipHoriz->setChecked(regs[0x01] & 0x20);
    ui.flipVert->setChecked(regs[0x01] & 0x10);
    ui.autoExposure->setChecked((regs[0x70] & 3) != 0);
    ui.autoWhiteBal->setChecked(regs[0x80] & 0x10);
    ui.redGain->setValue(regs[0x14]);
    ui.greenGain->setValue(regs[0x15]);
    ui.blueGain->setValue(regs[0x16]);
}

// Writes the register/value pairs of the factory file in file order. The
// file is read and checked whole first: any bad word, a number outside
// 00..FF or a file that is no register file makes it write nothing and
// name the line. The dialog's button is not consulted: a half-restored
// register set is worse than waiting for the end. After the writes the
// status says how they went, replacing any earlier message.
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
    LinkBusy busy(this);
    QProgressDialog progress(QStringLiteral("Writing Camera Settings..."), QStringLiteral("Abort Write"), 0, 100,
                             this);
    progress.setMinimumDuration(PROGRESS_SHOW_MS);
    progress.setWindowModality(Qt::WindowModal);
    std::vector<int> unanswered;
    for (const RegisterWrite& write : file.writes) {
        if (!link->writeRegister(write.address, write.value))
            unanswered.push_back(write.address);
        progress.setValue(write.address * 100 / 160);
    }
    progress.setValue(100);
    const QString outcome = QString::fromStdString(factoryOutcomeText(unanswered, file.writes.size()));
    ui.status->setText(unanswered.empty() ? QStringLiteral("Factory Settings Written: ") + outcome
                                          : QStringLiteral("Error Writing Factory Settings: ") + outcome);
}

// A failed read leaves regData as it was: the byte is defined only on success.
void LumeyeGUI::readReg()
{
    if (!link)
        return;
    LinkBusy busy(this);
    unsigned char data;
    if (link->readRegisters(ui.regAddr->value(), 1, &data))
        ui.regData->setValue(data);
}

void LumeyeGUI::writeReg()
{
    if (!link)
        return;
    LinkBusy busy(this);
    link->writeRegister(ui.regAddr->value(), ui.regData->value());
}
