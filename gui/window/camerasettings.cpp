/*
 * Translates image settings into an ordered list of register writes, in one of two register maps
 * chosen by camera model, and rebuilds settings from a register dump. The read-back mirrors
 * writesOtherModels() only, so a register or bit changed there must change in
 * settingsFromRegisters() too. Values are not clamped here.
 */
#include "camerasettings.h"

namespace {
std::vector<RegisterWrite> writesOtherModels(const CameraSettings& s)
{
    int flips = 0x01;
    if (s.flipHoriz)
        flips += 0x20;
    if (s.flipVert)
        flips += 0x10;
    // The exposure goes out high byte first: 500000 becomes 0x07, 0xA1, 0x20.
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
    // Bits 8 and 9 of the exposure share register 0x04 with the flips, and the low 8 bits are
    // dropped: 500000 gives 1, 232 and 1 in 0x45, 0x10 and here, which amounts to 499968.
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

// Reads up to index 0x80, so regs needs at least 129 bytes.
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
    // Tells the two written values apart: 0x29 & 3 is 1, 0x28 & 3 is 0.
    s.autoExposure = (regs[0x70] & 3) != 0;
    s.autoWhiteBal = (regs[0x80] & 0x10) != 0;
    s.redGain = regs[0x14];
    s.greenGain = regs[0x15];
    s.blueGain = regs[0x16];
    return s;
}
