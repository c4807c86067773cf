// The settings page's registers as a file and what Lock Colours keeps: the
// register file written in the order of the settings write sequence and
// read back by the factory file's parser, the locked settings and their
// text, and a model-30 page set from the writes of a file.
#include "camerasettings.h"
#include "factoryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

Pairs pairsOf(const std::vector<RegisterWrite>& writes)
{
    Pairs pairs;
    for (const RegisterWrite& w : writes)
        pairs.push_back({w.address, w.value});
    return pairs;
}

CameraSettings example()
{
    CameraSettings s;
    s.exposure = 76864;  // 0x012C40
    s.gain = 51;
    s.redGain = 33;
    s.greenGain = 16;
    s.blueGain = 42;
    s.contrast = 0x81;
    s.brightness = 0x7F;
    s.saturation = 0x90;
    s.flipHoriz = true;
    s.flipVert = false;
    s.autoExposure = true;
    s.autoWhiteBal = true;
    return s;
}

bool sameSettings(const CameraSettings& a, const CameraSettings& b)
{
    return a.exposure == b.exposure && a.gain == b.gain && a.redGain == b.redGain && a.greenGain == b.greenGain &&
           a.blueGain == b.blueGain && a.contrast == b.contrast && a.brightness == b.brightness &&
           a.saturation == b.saturation && a.flipHoriz == b.flipHoriz && a.flipVert == b.flipVert &&
           a.autoExposure == b.autoExposure && a.autoWhiteBal == b.autoWhiteBal;
}

TEST(RegisterFile, OnePairALineInTheSettingsWriteOrder)
{
    const std::string text = registerFileText(settingsWrites(example(), CAM_MODEL_20));
    EXPECT_EQ(text,
              "73 01\n74 2C\n75 40\n14 21\n15 10\n16 2A\n17 33\n5A 81\n5B 7F\n5C 90\n01 21\n70 29\n80 18\n");
    EXPECT_EQ(registerFileText({}), "");
    EXPECT_EQ(registerFileText({{0x00, 0x0A}, {0xFF, 0xFF}}), "00 0A\nFF FF\n");
}

// Whatever the window saves or lumeye writes, the factory file's parser
// reads back pair for pair, for both register maps.
TEST(RegisterFile, FactoryParserReadsItBackPairForPair)
{
    for (int model : {CAM_MODEL_10, CAM_MODEL_15, CAM_MODEL_20, CAM_MODEL_30}) {
        SCOPED_TRACE(model);
        const std::vector<RegisterWrite> writes = settingsWrites(example(), model);
        const FactoryFile file = readFactoryText(registerFileText(writes));
        ASSERT_EQ(file.problem, FACTORY_OK) << factoryProblemText(file);
        EXPECT_EQ(pairsOf(file.writes), pairsOf(writes));
    }
}

TEST(LockColours, SwitchesBothAutomaticModesOffAndKeepsTheRest)
{
    const CameraSettings readBack = example();
    const CameraSettings locked = lockedSettings(readBack);
    EXPECT_FALSE(locked.autoExposure);
    EXPECT_FALSE(locked.autoWhiteBal);
    CameraSettings expected = readBack;
    expected.autoExposure = expected.autoWhiteBal = false;
    EXPECT_TRUE(sameSettings(locked, expected));

    // What a read-back found is written as it was found, also beyond the
    // sliders' ranges: the camera keeps exactly its values.
    unsigned char registers[SETTINGS_REGISTER_COUNT] = {};
    registers[0x73] = 0x0F;  // exposure 0x0F4240: beyond the slider's 500000
    registers[0x74] = 0x42;
    registers[0x75] = 0x40;
    registers[0x16] = 0xC8;  // blue gain 200: beyond the slider's 63
    registers[0x70] = 0x29;
    registers[0x80] = 0x18;
    const std::vector<RegisterWrite> writes =
        settingsWrites(lockedSettings(settingsFromRegisters(registers)), CAM_MODEL_20);
    const Pairs written = {{0x73, 0x0F}, {0x74, 0x42}, {0x75, 0x40}, {0x14, 0}, {0x15, 0},    {0x16, 0xC8}, {0x17, 0},
                           {0x5A, 0},    {0x5B, 0},    {0x5C, 0},    {0x01, 1}, {0x70, 0x28}, {0x80, 0x08}};
    EXPECT_EQ(pairsOf(writes), written);
}

TEST(LockColours, SaysWhatItKept)
{
    EXPECT_EQ(lockedText(lockedSettings(example())),
              "Colours locked: exposure 76,864, gain 51, colour gains 33, 16, 42");
    CameraSettings small;
    EXPECT_EQ(lockedText(small), "Colours locked: exposure 0, gain 0, colour gains 0, 0, 0");
    small.exposure = 1234567;
    EXPECT_EQ(lockedText(small), "Colours locked: exposure 1,234,567, gain 0, colour gains 0, 0, 0");
}

// A model-30 camera cannot be read back: the page takes what the file's
// writes set, in the bank register 0xFF selects.
TEST(Model30Page, FollowsTheWritesOfItsOwnSequence)
{
    CameraSettings saved = example();
    saved.exposure = 0x7A1FF;  // the low byte lives in no register
    saved.flipVert = true;
    saved.autoWhiteBal = false;
    const CameraSettings page = settingsAfterModel30Writes(settingsWrites(saved, CAM_MODEL_30), CameraSettings());
    CameraSettings expected = saved;
    expected.exposure = 0x7A100;
    // Contrast, brightness and saturation are not in the model-30 map.
    expected.contrast = expected.brightness = expected.saturation = 0;
    EXPECT_TRUE(sameSettings(page, expected));
}

TEST(Model30Page, OnlyWritesInAKnownBankCount)
{
    CameraSettings current = example();
    // No bank chosen yet: register 0x00 may be anything.
    EXPECT_EQ(settingsAfterModel30Writes({{0x00, 5}, {0xCC, 7}}, current).gain, current.gain);
    // Bank 0 holds the colour gains, bank 1 the gain; the other bank's
    // registers of the same numbers are not the settings.
    const CameraSettings banked =
        settingsAfterModel30Writes({{0xFF, 0}, {0xCC, 7}, {0x00, 9}, {0xFF, 1}, {0x00, 11}, {0xCD, 3}}, current);
    EXPECT_EQ(banked.redGain, 7);
    EXPECT_EQ(banked.gain, 11);
    EXPECT_EQ(banked.greenGain, current.greenGain);
    // A value the sequence never writes leaves the automatic mode as it was.
    const CameraSettings odd = settingsAfterModel30Writes({{0xFF, 1}, {0x13, 0x55}, {0xFF, 0}, {0xC7, 0x12}}, current);
    EXPECT_EQ(odd.autoExposure, current.autoExposure);
    EXPECT_EQ(odd.autoWhiteBal, current.autoWhiteBal);
    const CameraSettings off = settingsAfterModel30Writes({{0xFF, 1}, {0x13, 0xC2}, {0xFF, 0}, {0xC7, 0x40}}, current);
    EXPECT_FALSE(off.autoExposure);
    EXPECT_FALSE(off.autoWhiteBal);
}

}  // namespace
