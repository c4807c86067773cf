// The on-board processing, checked against the geometry of the scene.
#include "camsim_processing.h"
#include "camsim_scene.h"
#include "tool_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

const int BLUE_BOX = 1;  // index in the scene's object list
const uint32_t SEED = 42;

// Packs three four-bit values into an index from 0 to 4095, with Y on top, then Cr, then Cb. Y 5,
// Cr 3, Cb 8 gives 1280 + 48 + 8 = 1336.
int lutIndex(const SceneObject& o) { return o.y * 256 + o.cr * 16 + o.cb; }

// A frame in which every edge of the blue box's classed area lies inside a
// GVG cell rather than on a cell border.
int frameWithUnalignedBox()
{
    // The classed area starts at left + 1 and ends before left + width, so those two columns are
    // tested, not the box's own left edge. A box at left 23 is rejected, because its area starts
    // at 24, a multiple of 8. When none of the 100 frames fits, the result is -1, which the caller
    // has to check before using it as a frame number.
    for (int f = 0; f < 100; ++f) {
        SceneObject b = camsim_scene_objects(f, SEED)[BLUE_BOX];
        if ((b.left + 1) % 8 && (b.left + b.width) % 8 && b.top % 8 && (b.top + b.height) % 8)
            return f;
    }
    return -1;
}

// The pixels of a box that come out classed: its first column pairs the
// box's chroma with the background's and falls into another LUT cell.
struct Rect {
    int minX, minY, maxX, maxY;  // max exclusive
};

// Drops the first column and keeps the full height. A box at left 40 with width 20 gives columns
// 41 to 59, so minX is 41, maxX is 60 and 19 columns are classed.
Rect classedArea(const SceneObject& box) { return {box.left + 1, box.top, box.left + box.width, box.top + box.height}; }

// Counts the pixels shared by a rectangle and a square cell. For columns 41 to 59 and rows 30 to
// 49 against an 8-pixel cell at 40,40, w is 48 - 41 = 7 and h is 48 - 40 = 8, so 56. Both sides
// must be positive before multiplying, since two negative gaps would give a positive product.
int overlap(const Rect& r, int left, int top, int side)
{
    int w = std::min(r.maxX, left + side) - std::max(r.minX, left);
    int h = std::min(r.maxY, top + side) - std::max(r.minY, top);
    return w > 0 && h > 0 ? w * h : 0;
}

struct Processed {
    Bytes classes = Bytes(CAMSIM_FRAME_SIZE);
    Bytes regions = Bytes(CAMSIM_REGION_MEMORY);
    Bytes grid = Bytes(CAMSIM_GRID_SIZE);
    Bytes gvg = Bytes(CAMSIM_GVG_SIZE);
};

// Renders with the same SEED the tests pass to camsim_scene_objects, which is what lets them
// compare results with the object geometry. The three finders work from the one class picture, not
// from the raw frame, so classification has to come first.
Processed processFrame(int frameIndex, const Bytes& lut)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(frameIndex, SEED, frame.data());
    Processed p;
    camsim_classify(frame.data(), lut.data(), p.classes.data());
    camsim_find_regions(p.classes.data(), p.regions.data());
    camsim_find_grid(p.classes.data(), p.grid.data());
    camsim_find_gvg(p.classes.data(), p.gvg.data());
    return p;
}

// Where the window draws a GVG byte's dot (its centre) and its direction.
void gvgDot(uint8_t b, int i, int j, double* x, double* y, int* d)
{
    // Unit steps for the eight directions, with y growing downwards: 0 points right, 2 down, 4
    // left, 6 up. The low three bits of the byte pick the direction and the next three hold the
    // offset along it plus 4. For 0xD2 the direction is 2 and the offset 2 - 4 = -2, so the dot
    // lies at y = 8i + 1.5. The 3.5 is the middle of pixels 0 to 7.
    static const int EX[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int m = ((b >> 3) & 7) - 4;
    *d = b & 7;
    *x = 8 * j + EX[*d][0] * m + 3.5;
    *y = 8 * i + EX[*d][1] * m + 3.5;
}

}  // namespace

TEST(Scene, ObjectsStayApartAndInsideThePicture)
{
    for (uint32_t seed : {1u, 42u, 977u}) {
        for (int f = 0; f < 400; ++f) {
            std::vector<SceneObject> objects = camsim_scene_objects(f, seed);
            ASSERT_GE(objects.size(), 4u);
            for (size_t a = 0; a < objects.size(); ++a) {
                const SceneObject& o = objects[a];
                ASSERT_GT(o.left, 0);
                ASSERT_GT(o.top, 0);
                ASSERT_LT(o.left + o.width, CAMSIM_WIDTH);
                ASSERT_LT(o.top + o.height, CAMSIM_HEIGHT);
                for (size_t b = a + 1; b < objects.size(); ++b) {
                    Rect r{o.left, o.top, o.left + o.width, o.top + o.height};
                    // The second object is taken as a square with its longer side, widened by one
                    // pixel all round, so the objects may not even touch. A 10 by 6 object is
                    // tested as a 12 by 12 square starting one pixel up and left of it.
                    ASSERT_EQ(overlap(r, objects[b].left - 1, objects[b].top - 1,
                                      std::max(objects[b].width, objects[b].height) + 2),
                              0)
                        << "frame " << f << " objects " << a << ", " << b;
                }
            }
        }
    }
}

TEST(Scene, ObjectCentresCarryTheirColourInThePixelFormat)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(11, SEED, frame.data());
    for (const SceneObject& o : camsim_scene_objects(11, SEED)) {
        int x = o.left + o.width / 2;
        int y = o.top + o.height / 2;
        // Two neighbouring columns are read because chroma alternates: even columns carry Cr, odd
        // ones Cb. The frame is stored column by column, 120 bytes each, with Y in the high four
        // bits of a byte. The middle of the object keeps both pixels away from its border.
        for (int dx = 0; dx < 2; ++dx) {
            uint8_t chroma = (x + dx) % 2 == 0 ? o.cr : o.cb;
            EXPECT_EQ(frame[size_t(120 * (x + dx) + y)], o.y << 4 | chroma);
        }
    }
}

namespace {

const int ORANGE_BALL = 0;  // index in the scene's object list

bool insideBall(const SceneObject& ball, int x, int y)
{
    const int r = ball.width / 2;
    const int dx = x - (ball.left + r);
    const int dy = y - (ball.top + r);
    return dx * dx + dy * dy <= r * r;
}

// The pixels of the ball in frame f under the light that the table's class
// 1 covers, as the camera classes them.
int ballPixelsCovered(int f, const SceneLight& light, const Bytes& lut)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(f, SEED, light, frame.data());
    Bytes classes(CAMSIM_FRAME_SIZE);
    camsim_classify(frame.data(), lut.data(), classes.data());
    const SceneObject ball = camsim_scene_objects(f, SEED)[ORANGE_BALL];
    int covered = 0;
    for (int y = 0; y < CAMSIM_HEIGHT; ++y)
        for (int x = 0; x < CAMSIM_WIDTH; ++x)
            covered += insideBall(ball, x, y) && classes[size_t(CAMSIM_WIDTH * y + x)] == 1;
    return covered;
}

// Trains class 1 on the cells of the ball's inside in frame f under the light.
void trainOnBall(int f, const SceneLight& light, Bytes* lut)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(f, SEED, light, frame.data());
    const SceneObject ball = camsim_scene_objects(f, SEED)[ORANGE_BALL];
    int lastCr = 8, lastCb = 8;
    for (int y = 0; y < CAMSIM_HEIGHT; ++y)
        for (int x = 0; x < CAMSIM_WIDTH; ++x) {
            const uint8_t pixel = frame[size_t(CAMSIM_HEIGHT * x + y)];
            (x % 2 == 0 ? lastCr : lastCb) = pixel & 0x0F;
            if (insideBall(ball, x, y))
                (*lut)[size_t((pixel >> 4) * 256 + lastCr * 16 + lastCb)] = 1;
        }
}

}  // namespace

// The light goes round its cycle, each light held for the pictures asked
// for; a steady light is the normal one, which leaves the scene as it was.
TEST(SceneLight, CyclesThroughItsLightsAndTheNormalOneChangesNothing)
{
    const std::vector<std::string> names = {"normal", "brighter", "darker", "warmer"};
    ASSERT_EQ(CAMSIM_LIGHT_COUNT, int(names.size()));
    for (int picture = 0; picture < 12; ++picture) {
        EXPECT_EQ(camsim_light_of_picture(picture, 0).name, names[0]) << picture;
        EXPECT_EQ(camsim_light_of_picture(picture, 1).name, names[size_t(picture % 4)]) << picture;
        EXPECT_EQ(camsim_light_of_picture(picture, 3).name, names[size_t(picture / 3 % 4)]) << picture;
    }
    Bytes plain(CAMSIM_FRAME_SIZE), lit(CAMSIM_FRAME_SIZE);
    camsim_render_scene(5, SEED, plain.data());
    camsim_render_scene(5, SEED, camsim_light(0), lit.data());
    EXPECT_EQ(plain, lit);
    // Every other light changes every pixel's byte but keeps each nibble
    // in range (the bright yellow box cannot go past Y 15).
    for (int step = 1; step < CAMSIM_LIGHT_COUNT; ++step) {
        camsim_render_scene(5, SEED, camsim_light(step), lit.data());
        int same = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            same += plain[i] == lit[i];
        EXPECT_LT(same, CAMSIM_FRAME_SIZE / 50) << camsim_light(step).name;
    }
}

// What the varying light is for: a class trained on the ball under one
// light misses most of it under the others, and a class trained on the
// ball under each light holds under all of them.
TEST(SceneLight, TableTrainedUnderOneLightFailsUnderTheOthersAndHoldsOnceTrainedUnderEach)
{
    Bytes once(CAMSIM_LUT_SIZE, 0);
    trainOnBall(0, camsim_light(0), &once);
    Bytes across(CAMSIM_LUT_SIZE, 0);
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step)
        trainOnBall(step, camsim_light(step), &across);
    for (int f : {3, 17, 40}) {
        const SceneObject ball = camsim_scene_objects(f, SEED)[ORANGE_BALL];
        int area = 0;
        for (int y = 0; y < CAMSIM_HEIGHT; ++y)
            for (int x = 0; x < CAMSIM_WIDTH; ++x)
                area += insideBall(ball, x, y);
        for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step) {
            const SceneLight& light = camsim_light(step);
            SCOPED_TRACE(std::string(light.name) + " light, frame " + std::to_string(f));
            const int trainedOnce = ballPixelsCovered(f, light, once);
            if (step == 0)
                EXPECT_GT(trainedOnce, area * 9 / 10);
            else
                EXPECT_LT(trainedOnce, area / 4);
            EXPECT_GT(ballPixelsCovered(f, light, across), area * 9 / 10);
        }
    }
}

TEST(Classify, ChromaRunsThroughTheScanAndStartsNeutral)
{
    Bytes frame(CAMSIM_FRAME_SIZE, 0x53);  // Y 5, chroma 3 everywhere
    Bytes lut(4096, 0);
    Bytes classes(CAMSIM_FRAME_SIZE);

    lut[5 * 256 + 3 * 16 + 3] = 4;
    camsim_classify(frame.data(), lut.data(), classes.data());
    // The first pixel has no earlier Cb to pair with, so it is looked up with the neutral 8, at
    // 1336 instead of 1331, and finds 0. The other pixels find 4, even at the top of a new column,
    // because the chroma carries over from the one before.
    EXPECT_EQ(classes[0], 0);
    EXPECT_EQ(std::count(classes.begin() + 1, classes.end(), 4), CAMSIM_FRAME_SIZE - 1);

    lut.assign(4096, 0);
    lut[5 * 256 + 3 * 16 + 8] = 6;  // the first pixel: its Cr, the neutral Cb
    camsim_classify(frame.data(), lut.data(), classes.data());
    EXPECT_EQ(classes[0], 6);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 0), CAMSIM_FRAME_SIZE - 1);

    // An entry of 9 has to come out as class 0. Cutting it to its low three bits would give class
    // 1 instead.
    lut.assign(4096, 9);  // no class above 7
    camsim_classify(frame.data(), lut.data(), classes.data());
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 0), CAMSIM_FRAME_SIZE);
}

TEST(Processing, LutThatClassesNothingFindsNothing)
{
    Processed p = processFrame(3, Bytes(4096, 0));
    EXPECT_EQ(p.regions, Bytes(CAMSIM_REGION_MEMORY, 0));
    EXPECT_EQ(p.grid, Bytes(CAMSIM_GRID_SIZE, 0));
    EXPECT_EQ(p.gvg, Bytes(CAMSIM_GVG_SIZE, 0));
}

TEST(Processing, RegionOfOneBoxHasItsClassSizeAndBounds)
{
    int f = 5;
    SceneObject box = camsim_scene_objects(f, SEED)[BLUE_BOX];
    Bytes lut(4096, 0);
    // A single LUT entry is set, so the blue box is the one thing classed and the expected result
    // follows from its geometry alone.
    lut[size_t(lutIndex(box))] = 2;
    Processed p = processFrame(f, lut);
    Rect area = classedArea(box);

    EXPECT_EQ(p.regions[0], 1);
    // Byte 0 of the memory holds the number of regions; the records are 16 bytes long and the
    // first begins at 16.
    const uint8_t* r = &p.regions[16];
    EXPECT_EQ(r[0], 1);  // tag
    EXPECT_EQ(r[1], 2);  // class
    // The pixel count is stored low byte first. It uses width - 1 because the first column is not
    // classed.
    EXPECT_EQ(r[2] | r[3] << 8, (box.width - 1) * box.height);
    // The upper bounds in the record are exclusive, one past the last classed column or row, while
    // the lower bounds are the first ones inside.
    EXPECT_EQ(r[12], area.maxX);
    EXPECT_EQ(r[13], area.minX);
    EXPECT_EQ(r[14], area.maxY);
    EXPECT_EQ(r[15], area.minY);
    EXPECT_EQ(Bytes(p.regions.begin() + 32, p.regions.end()), Bytes(CAMSIM_REGION_MEMORY - 32, 0));
}

TEST(Processing, EveryObjectIsARegionBiggestFirst)
{
    std::vector<SceneObject> objects = camsim_scene_objects(0, SEED);
    Bytes lut(4096, 0);
    // Object k gets class k + 1, because class 0 means nothing found. A record's class therefore
    // leads back to its object as r[1] - 1 below.
    for (size_t k = 0; k < objects.size(); ++k)
        lut[size_t(lutIndex(objects[k]))] = uint8_t(k + 1);
    Processed p = processFrame(0, lut);
    ASSERT_EQ(p.regions[0], objects.size());
    std::vector<int> classesSeen;
    // Starts above the largest 16-bit count, so the first region passes the ordering check
    // whatever its size.
    int previous = 1 << 16;
    for (size_t k = 1; k <= objects.size(); ++k) {
        const uint8_t* r = &p.regions[16 * k];
        EXPECT_EQ(r[0], k);
        int count = r[2] | r[3] << 8;
        EXPECT_LE(count, previous);
        previous = count;
        classesSeen.push_back(r[1]);
        const SceneObject& o = objects[size_t(r[1] - 1)];
        EXPECT_GE(r[13], o.left);  // inside the object's box
        EXPECT_LE(r[12], o.left + o.width);
        EXPECT_GE(r[15], o.top);
        EXPECT_LE(r[14], o.top + o.height);
    }
    // Records come ordered by size, not class, so the classes are sorted before comparing. Finding
    // 1 to 5 shows that no object was lost, split or reported twice.
    std::sort(classesSeen.begin(), classesSeen.end());
    EXPECT_EQ(classesSeen, std::vector<int>({1, 2, 3, 4, 5}));
}

TEST(Processing, AtMostFifteenRegionsAreKept)
{
    Bytes classes(CAMSIM_FRAME_SIZE, 0);
    // Blob k is a horizontal run of k + 1 pixels in row 5k/4 + 2 from column 30(k % 4), in a
    // picture stored row by row. Blob 19 covers row 25, columns 90 to 109. Runs in adjacent rows
    // start 30 columns apart and are at most 20 long, so they do not merge.
    for (int k = 0; k < 20; ++k)  // twenty separate blobs of 1..20 pixels
        for (int i = 0; i <= k; ++i)
            classes[size_t(160 * (5 * k / 4 + 2) + 3 * (k % 4) * 10 + i)] = uint8_t(1 + k % 7);
    Bytes memory(CAMSIM_REGION_MEMORY);
    camsim_find_regions(classes.data(), memory.data());
    EXPECT_EQ(memory[0], 15);
    EXPECT_EQ(memory[16 + 2], 20);   // the biggest first
    // Record 15 sits at 16 * 15 = 240. With sizes falling from 20, the fifteenth is 20 - 14 = 6,
    // and the blobs of 5 pixels and fewer are left out.
    EXPECT_EQ(memory[240 + 2], 6);   // the fifteenth
    EXPECT_EQ(memory[240], 15);
}

TEST(Processing, GridCellsShowTheShareOfTheClass)
{
    int f = 5;
    SceneObject box = camsim_scene_objects(f, SEED)[BLUE_BOX];
    Bytes lut(4096, 0);
    lut[size_t(lutIndex(box))] = 2;
    Processed p = processFrame(f, lut);
    Rect area = classedArea(box);
    int full = 0;
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 32; ++c) {
            uint8_t cell = p.grid[size_t(32 * r + c)];
            // A grid cell covers 5 by 5 pixels, so k runs from 0 to 25 and the full share of 15
            // stands for 25 pixels.
            int k = overlap(area, 5 * c, 5 * r, 5);
            if (k == 0) {
                EXPECT_EQ(cell, 0) << r << "," << c;
            } else if (k == 25) {
                // Share 15 in the high four bits and class 2 in the low four.
                EXPECT_EQ(cell, 0xF2) << r << "," << c;
                ++full;
            } else {
                EXPECT_EQ(cell & 0x0F, 2);
                // With 4 of 25 pixels the share is 2.4, rounded to 2, and the cell reads 0x22. A
                // single pixel gives 0.6 and still shows as 1, so a touched cell is not mistaken
                // for an empty one.
                EXPECT_EQ(cell >> 4, std::max(1, int(std::lround(15.0 * k / 25))));
            }
        }
    }
    // Without this the loop could pass on a box too small to fill a cell.
    EXPECT_GT(full, 4);
}

// Boundary cells get a byte whose dot the window draws on the boundary,
// with the line running along it.
TEST(Processing, GvgCellsFollowTheClassBoundary)
{
    int f = frameWithUnalignedBox();
    ASSERT_GE(f, 0);
    SceneObject box = camsim_scene_objects(f, SEED)[BLUE_BOX];
    Bytes lut(4096, 0);
    lut[size_t(lutIndex(box))] = 3;
    Processed p = processFrame(f, lut);
    Rect a = classedArea(box);
    int edges = 0;
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 20; ++j) {
            uint8_t b = p.gvg[size_t(20 * i + j)];
            int k = overlap(a, 8 * j, 8 * i, 8);
            // A cell wholly outside or wholly inside the class has no boundary in it and stays
            // zero, so the checks below apply to mixed cells.
            if (k == 0 || k == 64) {
                EXPECT_EQ(b, 0) << i << "," << j;
                continue;
            }
            ASSERT_GE(b, 0xC0) << i << "," << j;
            // An offset code of 0 would mean -4, outside the cell; the codes 1 to 7 stand for -3
            // to 3.
            EXPECT_NE((b >> 3) & 7, 0);
            double x, y;
            int d;
            gvgDot(b, i, j, &x, &y, &d);
            // A cell that lies fully between the left and right edges can be crossed by a
            // horizontal edge only, and the other way round for spansY. Corner cells satisfy
            // neither, so they get the general checks but no exact direction or position.
            bool spansX = a.minX <= 8 * j && a.maxX >= 8 * j + 8;
            bool spansY = a.minY <= 8 * i && a.maxY >= 8 * i + 8;
            if (spansX && a.minY > 8 * i && a.minY < 8 * i + 8) {  // top edge, class below
                // The direction points from the boundary into the class: down for a top edge, up
                // for a bottom one.
                EXPECT_EQ(d, 2);
                // In coordinates where pixel centres are whole numbers, the boundary between rows
                // minY - 1 and minY lies at minY - 0.5. The dot may be up to one pixel off.
                EXPECT_NEAR(y, a.minY - 0.5, 1.0);
                ++edges;
            } else if (spansX && a.maxY > 8 * i && a.maxY < 8 * i + 8) {  // bottom edge
                EXPECT_EQ(d, 6);
                EXPECT_NEAR(y, a.maxY - 0.5, 1.0);
                ++edges;
            } else if (spansY && a.minX > 8 * j && a.minX < 8 * j + 8) {  // left edge, class right
                EXPECT_EQ(d, 0);
                EXPECT_NEAR(x, a.minX - 0.5, 1.0);
                ++edges;
            } else if (spansY && a.maxX > 8 * j && a.maxX < 8 * j + 8) {  // right edge
                EXPECT_EQ(d, 4);
                EXPECT_NEAR(x, a.maxX - 0.5, 1.0);
                ++edges;
            }
        }
    }
    EXPECT_GE(edges, 4);
}

// Through the wire: the LUT flashed in transfer mode is the one the camera
// processes with, and the results read back are its results.
TEST(Processing, ResultsReadOverTheWireComeFromTheFlashedLut)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.fixedFrame = 5;
    options.seed = SEED;
    CamRig rig(options);
    SceneObject box = camsim_scene_objects(5, SEED)[BLUE_BOX];
    // Transfer mode addresses words of two LUT entries, starting at 0x80. Index 1336 is word 668
    // (0x29C) at address 0x31C, sent low byte first as 1C 03. An even index is the first byte of
    // the pair, an odd one the second.
    int word = lutIndex(box) / 2;
    int address = 0x80 + word;
    Bytes pair = {0, 0};
    pair[size_t(lutIndex(box) % 2)] = 2;
    ASSERT_EQ(rig.tool.ask(hex("78 FF FF 64 02 10 89"), 1).size(), 1u);
    // Three answers are expected for four commands, because 'x' ends the mode without an
    // acknowledgement.
    ASSERT_EQ(rig.tool.ask({'e', 'A', uint8_t(address & 0xFF), uint8_t(address >> 8), 'w', pair[0], pair[1], 'x'}, 3)
                  .size(),
              3u);

    // Gives up after 100 polls with 10 ms between them and returns false, so a camera stuck on
    // busy fails the test instead of hanging it.
    auto waitReady = [&]() {
        for (int i = 0; i < 100; ++i) {
            if (hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)) == "FF FF 64 02 00 99")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    rig.tool.send(hex("78 FF FF 64 02 0E 8B"));
    ASSERT_TRUE(waitReady());
    // Reads 16 bytes from offset 16, the first region record. The packet adds five bytes in front
    // and a checksum behind, which makes 22, so record byte n is found at n + 5.
    Bytes record = rig.tool.ask(busPacket(false, 0x02, {16, 16}), 22);
    ASSERT_EQ(record.size(), 22u);
    EXPECT_EQ(record[5], 1);
    EXPECT_EQ(record[6], 2);
    EXPECT_EQ(record[7] | record[8] << 8, (box.width - 1) * box.height);
    Bytes memory = rig.sim.regionMemory();
    EXPECT_EQ(Bytes(record.begin() + 5, record.begin() + 21), Bytes(memory.begin() + 16, memory.begin() + 32));
    // The second record is read as a short command, whose answer is the bare 16 bytes. It is all
    // zero because one region was found.
    Bytes second = rig.tool.ask(shortCommand(0x02, 32, 16), 16);
    EXPECT_EQ(second, Bytes(16, 0));

    rig.tool.send(hex("FF FE 15 84 00 11"));
    ASSERT_TRUE(waitReady());
    Bytes grid;
    // 48 blocks of 16 bytes make the 768 cells of the 32 by 24 grid.
    for (int i = 0; i < 48; ++i) {
        Bytes block = rig.tool.ask(busPacket(false, 0x16, {uint8_t(i), 16}), 22);
        ASSERT_EQ(block.size(), 22u);
        grid.insert(grid.end(), block.begin() + 5, block.begin() + 21);
    }
    EXPECT_EQ(grid, rig.sim.gridResult());
    EXPECT_GT(std::count(grid.begin(), grid.end(), 0xF2), 4);

    rig.tool.send(hex("78 FF FF 64 02 1D 7C"));
    ASSERT_TRUE(waitReady());
    Bytes gvg;
    // The same read command 0x16 now delivers the GVG result, since that was triggered last.
    // Twenty blocks give 320 bytes, 20 more than the 15 by 20 cells need.
    for (int i = 0; i < 20; ++i) {
        Bytes block = rig.tool.ask(shortCommand(0x16, uint8_t(i), 16), 16);
        gvg.insert(gvg.end(), block.begin(), block.end());
    }
    EXPECT_EQ(gvg, rig.sim.gvgResult());
    EXPECT_GT(std::count_if(gvg.begin(), gvg.end(), [](uint8_t b) { return b >= 0xC0; }), 4);
}
