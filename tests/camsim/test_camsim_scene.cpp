// The two scenes the emulator draws, and its mask of where it drew what.
#include "camsim_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const uint32_t SEED = 3;
const int ORANGE_BALL = 0;  // the scene's object list: ball, three boxes, ball
const int PINK_BALL = 4;

Bytes render(int frameIndex, CamScene scene, const SceneLight& light = camsim_light(0), uint32_t seed = SEED)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(frameIndex, seed, scene, light, frame.data());
    return frame;
}

Bytes maskOf(int frameIndex, uint32_t seed = SEED)
{
    Bytes mask(CAMSIM_FRAME_SIZE);
    camsim_scene_mask(frameIndex, seed, mask.data());
    return mask;
}

int at(int x, int y) { return CAMSIM_HEIGHT * x + y; }

// A pixel's colour as the camera's decoder makes it: its own chroma sample
// and its left neighbour's other one (the scene keeps objects off the
// picture's edges, so the row's first pixel never counts here).
struct Colour {
    int y, cr, cb;
};

Colour colourAt(const Bytes& frame, int x, int y)
{
    const int own = frame[size_t(at(x, y))], left = frame[size_t(at(x - 1, y))];
    const int cr = x % 2 == 0 ? own & 15 : left & 15;
    const int cb = x % 2 == 0 ? left & 15 : own & 15;
    return {own >> 4, cr, cb};
}

// Mean Y and chroma (as offsets from the neutral 8) of the pixels the mask
// gives to one value, with their distinct Y levels and cells.
struct Region {
    int pixels = 0;
    double y = 0, cr = 0, cb = 0;
    std::set<int> levels, cells;
    double hue() const { return std::atan2(cb, cr); }
    double saturation() const { return std::hypot(cr, cb); }
};

Region regionOf(const Bytes& frame, const Bytes& mask, int value, int fromX = 1, int toX = CAMSIM_WIDTH - 1)
{
    Region r;
    for (int x = std::max(1, fromX); x < toX; ++x)
        for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
            if (mask[size_t(at(x, y))] != value || mask[size_t(at(x - 1, y))] != value)
                continue;
            const Colour c = colourAt(frame, x, y);
            ++r.pixels;
            r.y += c.y;
            r.cr += c.cr - 8;
            r.cb += c.cb - 8;
            r.levels.insert(c.y);
            r.cells.insert(c.y * 256 + c.cr * 16 + c.cb);
        }
    if (r.pixels > 0) {
        r.y /= r.pixels;
        r.cr /= r.pixels;
        r.cb /= r.pixels;
    }
    return r;
}

}  // namespace

// The flat scene paints each object in one colour: one cell takes it whole.
// The shaded one lights it from the left: a ball spans several Y levels and
// cells, bright on its left and dark on its right.
TEST(ShadedScene, LightFromOneSideSpreadsEachBallOverSeveralLevelsAndCells)
{
    for (int f : {0, 9, 23}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Bytes mask = maskOf(f);
        for (int k : {ORANGE_BALL, PINK_BALL}) {
            SCOPED_TRACE("object " + std::to_string(k));
            const SceneObject ball = camsim_scene_objects(f, SEED)[size_t(k)];
            const Region flat = regionOf(render(f, CamScene::Flat), mask, k + 1);
            const Region shaded = regionOf(render(f, CamScene::Shaded), mask, k + 1);
            ASSERT_GT(flat.pixels, 50);
            EXPECT_EQ(flat.cells.size(), 1u);
            EXPECT_GE(shaded.levels.size(), 5u);
            EXPECT_GE(shaded.cells.size(), 12u);
            const int middle = ball.left + ball.width / 2;
            const Bytes frame = render(f, CamScene::Shaded);
            const Region left = regionOf(frame, mask, k + 1, ball.left, middle);
            const Region right = regionOf(frame, mask, k + 1, middle + 1, ball.left + ball.width);
            EXPECT_GT(left.y, right.y + 2) << "lit from the left";
        }
    }
}

// Sensor noise: a patch of wall far from every object holds several
// values, and they change from one picture to the next; the same picture
// comes out the same every time.
TEST(ShadedScene, NoiseDiffersFromPictureToPictureAndRepeatsForTheSamePicture)
{
    const Bytes first = render(4, CamScene::Shaded), again = render(4, CamScene::Shaded);
    EXPECT_EQ(first, again);
    const Bytes next = render(5, CamScene::Shaded);
    const Bytes mask4 = maskOf(4), mask5 = maskOf(5);
    std::set<int> values;
    int patch = 0, changed = 0;
    for (int x = 140; x < 160; ++x)
        for (int y = 0; y < 12; ++y) {
            ASSERT_EQ(mask4[size_t(at(x, y))], CAMSIM_MASK_BACKGROUND);
            ASSERT_EQ(mask5[size_t(at(x, y))], CAMSIM_MASK_BACKGROUND);
            values.insert(first[size_t(at(x, y))]);
            changed += first[size_t(at(x, y))] != next[size_t(at(x, y))];
            ++patch;
        }
    EXPECT_GE(values.size(), 4u);
    EXPECT_GT(changed, patch / 4);
    EXPECT_NE(render(4, CamScene::Shaded, camsim_light(0), SEED + 1), first);
}

// The wall and the floor have hues near the orange ball's: the wall paler
// (brighter, less coloured), the floor darker.
TEST(ShadedScene, WallAndFloorHaveTheBallsHuePalerOrDarker)
{
    const int f = 2;
    const Bytes frame = render(f, CamScene::Shaded), mask = maskOf(f);
    const Region ball = regionOf(frame, mask, ORANGE_BALL + 1);
    Region wall, floor;
    {
        // The wall above the floor, the floor below it (the floor starts at row 80).
        Bytes upper = mask, lower = mask;
        for (int x = 0; x < CAMSIM_WIDTH; ++x)
            for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
                const bool background = mask[size_t(at(x, y))] == CAMSIM_MASK_BACKGROUND;
                upper[size_t(at(x, y))] = background && y < 75;
                lower[size_t(at(x, y))] = background && y >= 85;
            }
        wall = regionOf(frame, upper, 1);
        floor = regionOf(frame, lower, 1);
    }
    ASSERT_GT(wall.pixels, 5000);
    ASSERT_GT(floor.pixels, 2000);
    const double degrees = 180 / std::acos(-1.0);
    EXPECT_LT(std::abs(wall.hue() - ball.hue()) * degrees, 20);
    EXPECT_LT(std::abs(floor.hue() - ball.hue()) * degrees, 20);
    EXPECT_LT(wall.saturation(), ball.saturation() / 2);
    EXPECT_GT(wall.y, ball.y);
    EXPECT_LT(floor.y, ball.y);
    EXPECT_LT(floor.saturation(), ball.saturation());
}

// Every light changes the shaded picture as a lamp would: a brighter light
// raises the ball's Y and a darker one lowers it; a warmer one moves it
// towards red and away from blue.
TEST(ShadedScene, EachLightMovesTheColoursItsOwnWay)
{
    const int f = 6;
    const Bytes mask = maskOf(f);
    const Region normal = regionOf(render(f, CamScene::Shaded), mask, ORANGE_BALL + 1);
    const Region brighter = regionOf(render(f, CamScene::Shaded, camsim_light(1)), mask, ORANGE_BALL + 1);
    const Region darker = regionOf(render(f, CamScene::Shaded, camsim_light(2)), mask, ORANGE_BALL + 1);
    const Region warmer = regionOf(render(f, CamScene::Shaded, camsim_light(3)), mask, ORANGE_BALL + 1);
    EXPECT_GT(brighter.y, normal.y + 1);
    EXPECT_LT(darker.y, normal.y - 1.5);
    EXPECT_GT(warmer.cr, normal.cr + 0.5);
    EXPECT_LT(warmer.cb, normal.cb - 0.5);
    EXPECT_NEAR(warmer.y, normal.y, 0.3);
    // Not one step for the whole picture: the ball's dark side moves less
    // than its bright side.
    const SceneObject ball = camsim_scene_objects(f, SEED)[ORANGE_BALL];
    const int middle = ball.left + ball.width / 2;
    const Bytes lit = render(f, CamScene::Shaded, camsim_light(1)), plain = render(f, CamScene::Shaded);
    const double leftGain = regionOf(lit, mask, 1, ball.left, middle).y - regionOf(plain, mask, 1, ball.left, middle).y;
    const double rightGain = regionOf(lit, mask, 1, middle + 1, ball.left + ball.width).y -
                             regionOf(plain, mask, 1, middle + 1, ball.left + ball.width).y;
    EXPECT_GT(leftGain, rightGain + 0.5);
}

// The mask gives every object's inside its number, the pixels on either
// side of an outline the rim, and everything else the background; it
// marks the objects where both scenes draw them (the flat scene's object
// colours sit exactly on the inside).
TEST(SceneMask, MarksEachObjectsInsideAndTheRimAroundIt)
{
    for (int f : {0, 13}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Bytes mask = maskOf(f);
        const Bytes flat = render(f, CamScene::Flat);
        const std::vector<SceneObject> objects = camsim_scene_objects(f, SEED);
        for (size_t k = 0; k < objects.size(); ++k) {
            const SceneObject& o = objects[k];
            SCOPED_TRACE("object " + std::to_string(k));
            const int cx = o.left + o.width / 2, cy = o.top + o.height / 2;
            EXPECT_EQ(mask[size_t(at(cx, cy))], k + 1);
            int inside = 0, rim = 0;
            for (int x = o.left - 1; x <= o.left + o.width; ++x)
                for (int y = o.top - 1; y <= o.top + o.height; ++y) {
                    const uint8_t value = mask[size_t(at(x, y))];
                    if (value == k + 1) {
                        ++inside;
                        const uint8_t byte = flat[size_t(at(x, y))];
                        EXPECT_EQ(byte >> 4, o.y);
                        EXPECT_EQ(byte & 15, x % 2 == 0 ? o.cr : o.cb);
                        for (int dx = -1; dx <= 1; ++dx)
                            for (int dy = -1; dy <= 1; ++dy)
                                EXPECT_NE(mask[size_t(at(x + dx, y + dy))], CAMSIM_MASK_BACKGROUND);
                    }
                    rim += value == CAMSIM_MASK_RIM;
                }
            // Both sides of the outline: about twice its length.
            const int outline = 2 * (o.width + o.height);
            EXPECT_GT(rim, outline * 3 / 2);
            EXPECT_LT(rim, outline * 3);
            if (o.round) {
                const double r = o.width / 2, pi = std::acos(-1.0);
                EXPECT_GT(inside, pi * (r - 1.5) * (r - 1.5));
                EXPECT_LT(inside, pi * (r - 0.5) * (r - 0.5));
            } else {
                EXPECT_EQ(inside, (o.width - 2) * (o.height - 2));
            }
        }
        EXPECT_EQ(mask[size_t(at(0, 0))], CAMSIM_MASK_BACKGROUND);
        EXPECT_EQ(mask[size_t(at(159, 119))], CAMSIM_MASK_BACKGROUND);
    }
}

TEST(SceneNames, NameAndParseEachScene)
{
    for (CamScene scene : {CamScene::Flat, CamScene::Shaded}) {
        CamScene parsed = scene == CamScene::Flat ? CamScene::Shaded : CamScene::Flat;
        EXPECT_TRUE(camsim_parse_scene(camsim_scene_name(scene), &parsed));
        EXPECT_EQ(parsed, scene);
    }
    CamScene untouched = CamScene::Flat;
    for (const char* name : {"", "Shaded", "photo", "flat "})
        EXPECT_FALSE(camsim_parse_scene(name, &untouched)) << name;
    EXPECT_EQ(untouched, CamScene::Flat);
    // Without a kind, the flat scene, as ever.
    Bytes plain(CAMSIM_FRAME_SIZE);
    camsim_render_scene(8, SEED, plain.data());
    EXPECT_EQ(plain, render(8, CamScene::Flat));
    EXPECT_NE(plain, render(8, CamScene::Shaded));
}
