#include "camerasettings.h"

#include "datalink.h"
#include "userfile.h"

namespace {
std::vector<RegisterWrite> writesOtherModels(const CameraSettings& s)
{
    int flips = 0x01;
    if (s.flipHoriz)
        flips += 0x20;
    if (s.flipVert)
        flips += 0x10;
    return {
        {0x73, (s.exposure >> 16) & 0xFF},
        {0x74, (s.exposure >> 8) & 0xFF},
        {0x75, s.exposure & 0xFF},
        {0x14, s.redGain},
        {0x15, s.greenGain},
        {0x16, s.blueGain},
        {0x17, s.gain},
        {0x5A, s.contrast},
        {0x5B, s.brightness},
        {0x5C, s.saturation},
        {0x01, flips},
        {0x70, s.autoExposure ? 0x29 : 0x28},
        {0x80, s.autoWhiteBal ? 0x18 : 0x08},
    };
}

// Register 0xFF selects the bank: 1 for exposure, flips and gain, 0 for the
// white balance and colour gains, and 1 again at the end.
std::vector<RegisterWrite> writesModel30(const CameraSettings& s)
{
    int flipsAndExposure = (s.exposure >> 8) & 3;
    if (s.flipHoriz)
        flipsAndExposure |= 0x80;
    if (s.flipVert)
        flipsAndExposure |= 0x40;
    return {
        {0xFF, 1},
        {0x13, s.autoExposure ? 0xC7 : 0xC2},
        {0x45, (s.exposure >> 18) & 0xFF},
        {0x10, (s.exposure >> 10) & 0xFF},
        {0x04, flipsAndExposure},
        {0x00, s.gain},
        {0xFF, 0},
        {0xC7, s.autoWhiteBal ? 0x00 : 0x40},
        {0xCC, s.redGain},
        {0xCD, s.greenGain},
        {0xCE, s.blueGain},
        {0xFF, 1},
    };
}
}  // namespace

std::vector<RegisterWrite> settingsWrites(const CameraSettings& settings, int camModel)
{
    return camModel == CAM_MODEL_30 ? writesModel30(settings) : writesOtherModels(settings);
}

CameraSettings settingsFromRegisters(const unsigned char* regs)
{
    CameraSettings s;
    s.exposure = regs[0x73] * 65536 + regs[0x74] * 256 + regs[0x75];
    s.gain = regs[0x17];
    s.contrast = regs[0x5A];
    s.brightness = regs[0x5B];
    s.saturation = regs[0x5C];
    s.flipHoriz = (regs[0x01] & 0x20) != 0;
    s.flipVert = (regs[0x01] & 0x10) != 0;
    s.autoExposure = (regs[0x70] & 3) != 0;
    s.autoWhiteBal = (regs[0x80] & 0x10) != 0;
    s.redGain = regs[0x14];
    s.greenGain = regs[0x15];
    s.blueGain = regs[0x16];
    return s;
}

bool readSettingsBack(DataLink& link, unsigned char* registers)
{
    link.writeRegister(AUTO_UPDATE_REGISTER, AUTO_UPDATE_ON);
    return link.readRegisters(0, SETTINGS_REGISTER_COUNT, registers);
}

CameraSettings lockedSettings(const CameraSettings& readBack)
{
    CameraSettings locked = readBack;
    locked.autoExposure = false;
    locked.autoWhiteBal = false;
    return locked;
}

std::string lockedText(const CameraSettings& s)
{
    return "Colours locked: exposure " + groupedNumber(s.exposure) + ", gain " + std::to_string(s.gain) +
           ", colour gains " + std::to_string(s.redGain) + ", " + std::to_string(s.greenGain) + ", " +
           std::to_string(s.blueGain);
}

namespace {
const int NO_BANK = -1;

// Replaces the bits of the exposure that one register holds; the low byte,
// which no register holds, becomes 0.
int withExposureBits(int exposure, int value, int shift, int mask)
{
    return ((exposure & ~(mask << shift)) | ((value & mask) << shift)) & ~0xFF;
}

void applyBank1(CameraSettings& s, const RegisterWrite& w)
{
    switch (w.address) {
    case 0x13:
        if (w.value == 0xC7 || w.value == 0xC2)
            s.autoExposure = w.value == 0xC7;
        break;
    case 0x45: s.exposure = withExposureBits(s.exposure, w.value, 18, 0xFF); break;
    case 0x10: s.exposure = withExposureBits(s.exposure, w.value, 10, 0xFF); break;
    case 0x04:
        s.exposure = withExposureBits(s.exposure, w.value, 8, 3);
        s.flipHoriz = (w.value & 0x80) != 0;
        s.flipVert = (w.value & 0x40) != 0;
        break;
    case 0x00: s.gain = w.value; break;
    default: break;
    }
}

void applyBank0(CameraSettings& s, const RegisterWrite& w)
{
    switch (w.address) {
    case 0xC7:
        if (w.value == 0x00 || w.value == 0x40)
            s.autoWhiteBal = w.value == 0x00;
        break;
    case 0xCC: s.redGain = w.value; break;
    case 0xCD: s.greenGain = w.value; break;
    case 0xCE: s.blueGain = w.value; break;
    default: break;
    }
}
}  // namespace

CameraSettings settingsAfterModel30Writes(const std::vector<RegisterWrite>& writes, const CameraSettings& current)
{
    CameraSettings s = current;
    int bank = NO_BANK;
    for (const RegisterWrite& w : writes) {
        if (w.address == 0xFF)
            bank = w.value;
        else if (bank == 1)
            applyBank1(s, w);
        else if (bank == 0)
            applyBank0(s, w);
    }
    return s;
}
