// The camera's image settings as the settings page holds them, and how they
// map onto the camera's registers: the write sequences of the two register
// maps and the read-back of the other models.
#pragma once

#include "camera_types.h"

#include <vector>

struct CameraSettings {
    int exposure = 0;  // 0..500000
    int gain = 0;
    int redGain = 0;
    int greenGain = 0;
    int blueGain = 0;
    int contrast = 0;
    int brightness = 0;
    int saturation = 0;
    bool flipHoriz = false;
    bool flipVert = false;
    bool autoExposure = false;
    bool autoWhiteBal = false;
};

// Registers 0x00..0x9F, as the read-back fetches them.
const int SETTINGS_REGISTER_COUNT = 160;

// Register 0x02 switches the camera's own updating of its registers.
const int AUTO_UPDATE_REGISTER = 0x02;
const int AUTO_UPDATE_ON = 0;
const int AUTO_UPDATE_OFF = 16;

// All settings at once, in the camera's register order: 13 writes for the
// models other than 30, 12 for model 30.
std::vector<RegisterWrite> settingsWrites(const CameraSettings& settings, int camModel);

// The settings the registers 0x00..0x9F hold (models other than 30). The
// values are as the registers give them; the controls clamp them.
CameraSettings settingsFromRegisters(const unsigned char* registers);
