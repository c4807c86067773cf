// The camera's image settings as the settings page holds them, and how they
// map onto the camera's registers: the write sequences of the two register
// maps, the read-back of the other models, and what Lock Colours keeps.
// Free of widgets: the window and lumeye share it.
#pragma once

#include "camera_types.h"

#include <string>
#include <vector>

class DataLink;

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

// The read-back over the link (models other than 30): register 0x02 <- 0,
// then registers 0x00..0x9F into registers (SETTINGS_REGISTER_COUNT
// bytes). True when the registers arrived; the write's answer is not
// looked at. Runs on the link's thread.
bool readSettingsBack(DataLink& link, unsigned char* registers);

// What Lock Colours writes: the settings as read back, with automatic
// exposure and white balance off, so that the camera keeps the exposure and
// colour gains it has just settled on.
CameraSettings lockedSettings(const CameraSettings& readBack);

// "Colours locked: exposure 76,864, gain 51, colour gains 33, 16, 42".
std::string lockedText(const CameraSettings& locked);

// The settings after a model-30 camera took these writes (a settings file
// loaded into it, which cannot be read back), starting from current. Only
// the registers of the settings count, each in the bank register 0xFF
// selects; until the writes select a bank, none counts. An automatic mode
// written with a value other than the two the sequence writes stays as it
// was; exposure bits 0..7, which the model keeps nowhere, are 0.
CameraSettings settingsAfterModel30Writes(const std::vector<RegisterWrite>& writes, const CameraSettings& current);
