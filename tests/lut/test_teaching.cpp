// Teaching a class from a dragged rectangle: the object under it, not the
// box; the exact teach as the old drag; other classes' cells left alone;
// clips; and the tolerance.
#include "framecells.h"
#include "lut_test_util.h"
#include "lutmodel.h"
#include "teaching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Colour {
    int y, cr, cb;
    int cell() const { return lutIndex(y, cr, cb); }
};

// A made camera frame: a plain wall with a round object in front of it,
// lit from the left in three bands of colour, the way a ball spans several
// cells. Each pixel gets its colour's chroma sample for its column, so that
// the decoder pairs it back with its left neighbour's; the object's left
// rim pairs with the wall and falls into mixed cells, as on a camera.
struct Scene {
    Colour wall{9, 9, 7};
    Colour bands[3] = {{12, 13, 4}, {10, 12, 5}, {7, 11, 6}};  // left, middle, right of the ball
    int cx = 70, cy = 55, radius = 14;
    int noisePercent = 0;  // pixels whose Y is one step off
    unsigned seed = 1;

    bool inBall(int x, int y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; }
    // The pixel before this one in the decoder's scan has the same colour,
    // so the pixel falls into its colour's own cell (the very first pixel
    // has no pixel before it).
    bool ownCell(int x, int y) const
    {
        if (x == 0)
            return y > 0 && sameColour(colourAt(159, y - 1), colourAt(0, y));
        return sameColour(colourAt(x - 1, y), colourAt(x, y));
    }
    bool ballInterior(int x, int y) const { return inBall(x, y) && ownCell(x, y); }
    bool wallInterior(int x, int y) const { return !inBall(x, y) && ownCell(x, y); }
    static bool sameColour(const Colour& a, const Colour& b) { return a.cell() == b.cell(); }
    Colour colourAt(int x, int y) const
    {
        if (!inBall(x, y))
            return wall;
        const int third = (x - (cx - radius)) * 3 / (2 * radius + 1);
        return bands[std::min(2, third)];
    }
    TeachBox box() const { return {cx - radius, cy - radius, cx + radius, cy + radius}; }

    QByteArray frame() const
    {
        QByteArray bytes(FRAME_SIZE, '\0');
        std::mt19937 random(seed);
        for (int x = 0; x < FRAME_WIDTH; ++x)
            for (int y = 0; y < FRAME_HEIGHT; ++y) {
                const Colour c = colourAt(x, y);
                int luma = c.y;
                if (noisePercent > 0 && int(random() % 100) < noisePercent)
                    luma += random() % 2 ? 1 : -1;
                bytes[120 * x + y] = char(std::min(15, std::max(0, luma)) << 4 | (x % 2 == 0 ? c.cr : c.cb));
            }
        return bytes;
    }
};

const unsigned char* bytesOf(const QByteArray& frame) { return reinterpret_cast<const unsigned char*>(frame.constData()); }

// Of the ball's interior pixels and of the wall's pixels, how many the
// table gives the class.
struct Covered {
    int ball = 0, ballIn = 0, wall = 0, wallIn = 0;
};

Covered covered(const Scene& scene, const QByteArray& frame, const unsigned char* lut, int colorClass)
{
    Covered c;
    forEachFrameCell(bytesOf(frame), [&](int x, int y, int cell) {
        const bool in = lut[cell] == colorClass;
        if (scene.ballInterior(x, y)) {
            ++c.ball;
            c.ballIn += in;
        } else if (scene.wallInterior(x, y)) {
            ++c.wall;
            c.wallIn += in;
        }
    });
    return c;
}

std::vector<unsigned char> emptyTable() { return std::vector<unsigned char>(LUT_SIZE, 0); }

TeachCells teachOne(const TeachBox& box, const QByteArray& frames, int tolerance = TEACH_TOLERANCE_DEFAULT)
{
    return teachCells({TeachExample{box, frames}}, tolerance);
}

}  // namespace

// A rectangle over the bounding box of a round object in front of a plain
// wall: the teach takes the object (all three of its bands) and leaves the
// wall in the box's corners; the exact teach takes the wall too.
TEST(Teach, TakesTheRoundObjectAndLeavesTheWallInTheBoxsCorners)
{
    for (int noise : {0, 10}) {
        SCOPED_TRACE("noise " + std::to_string(noise) + " %");
        Scene scene;
        scene.noisePercent = noise;
        const QByteArray frame = scene.frame();
        std::vector<unsigned char> lut = emptyTable();
        const TeachChange change = applyTeaching(lut.data(), 1, TeachCells(), teachOne(scene.box(), frame));
        const Covered taught = covered(scene, frame, lut.data(), 1);
        EXPECT_EQ(taught.ballIn, taught.ball);
        EXPECT_EQ(taught.wallIn, 0);
        for (const Colour& band : scene.bands)
            EXPECT_EQ(lut[size_t(band.cell())], 1);
        EXPECT_EQ(lut[size_t(scene.wall.cell())], 0);
        EXPECT_GE(change.added.count(), 3u);
        EXPECT_EQ(change.leftTotal(), 0);

        std::vector<unsigned char> exact = emptyTable();
        applyExact(exact.data(), 1, scene.box(), frame);
        const Covered old = covered(scene, frame, exact.data(), 1);
        EXPECT_EQ(old.ballIn, old.ball);
        EXPECT_EQ(old.wallIn, old.wall) << "the box's corners take the whole wall";
    }
}

// On a photograph the rectangle may cover most of the picture: the little
// left outside it, with the box's corners, still tells the wall from the
// object.
TEST(Teach, RectangleOverMostOfThePictureStillLeavesTheWall)
{
    Scene scene;
    scene.cx = 80;
    scene.cy = 60;
    scene.radius = 52;
    scene.noisePercent = 10;
    const QByteArray frame = scene.frame();
    const TeachBox box{4, 2, 155, 117};  // 92 % of the picture, wider than the ball
    std::vector<unsigned char> lut = emptyTable();
    applyTeaching(lut.data(), 1, TeachCells(), teachOne(box, frame));
    const Covered taught = covered(scene, frame, lut.data(), 1);
    EXPECT_GT(taught.ballIn, taught.ball * 95 / 100);
    EXPECT_EQ(lut[size_t(scene.wall.cell())], 0);
    EXPECT_LT(taught.wallIn, taught.wall / 100);
}

// The exact teach is the old drag: cell for cell what the table model's
// addRectangle makes of the same table, frame and rectangle, including the
// cells it takes from other classes and values that are no class.
TEST(Teach, ExactIsTheOldDragCellForCell)
{
    const struct {
        const char* name;
        TeachBox box;
    } cases[] = {
        {"inside", {10, 20, 39, 34}},
        {"one pixel", {77, 3, 77, 3}},
        {"from the left edge, chroma from the row above", {0, 40, 2, 45}},
        {"the last pixel", {159, 119, 159, 119}},
        {"to the right and bottom edges", {150, 110, 159, 119}},
        {"whole frame", {0, 0, 159, 119}},
    };
    std::mt19937 random(5);
    for (const auto& c : cases) {
        for (int colorClass : {0, 3, 7}) {
            SCOPED_TRACE(std::string(c.name) + ", class " + std::to_string(colorClass));
            LutModel view;
            for (int i = 0; i < FRAME_SIZE; ++i)
                view.frameData()[i] = static_cast<unsigned char>(random() % 64 + 96);  // a few hundred cells
            for (int i = 0; i < LUT_SIZE; ++i)
                view.lutData()[i] = static_cast<unsigned char>(random() % 3 ? random() % 8 : 200);
            std::vector<unsigned char> lut(view.lutData(), view.lutData() + LUT_SIZE);
            const QByteArray frame(reinterpret_cast<const char*>(view.frameData()), FRAME_SIZE);
            const ExactChange change = applyExact(lut.data(), colorClass, c.box, frame);
            const LutModel::SelectionEdit edit =
                view.addRectangle(QRect(QPoint(c.box.x0, c.box.y0), QPoint(c.box.x1, c.box.y1)), colorClass);
            EXPECT_EQ(lut, std::vector<unsigned char>(view.lutData(), view.lutData() + LUT_SIZE));
            EXPECT_EQ(change.pixels, edit.pixels);
            EXPECT_EQ(change.cells, edit.cells);
            EXPECT_EQ(int(exactCells(c.box, frame).count()), edit.cells);
        }
    }
}

// An exact teach over a clip takes every frame's cells under the box.
TEST(Teach, ExactOverAClipTakesEveryFramesCells)
{
    Scene scene;
    QByteArray clip = scene.frame();
    Scene brighter = scene;
    brighter.wall.y += 2;
    for (Colour& band : brighter.bands)
        band.y += 2;
    clip += brighter.frame();
    std::vector<unsigned char> lut = emptyTable();
    const ExactChange change = applyExact(lut.data(), 4, scene.box(), clip);
    EXPECT_EQ(change.pixels, 2 * teachBoxPixels(scene.box()));
    for (const Scene& s : {scene, brighter}) {
        EXPECT_EQ(lut[size_t(s.wall.cell())], 4);
        for (const Colour& band : s.bands)
            EXPECT_EQ(lut[size_t(band.cell())], 4);
    }
    EXPECT_EQ(change.changed, change.cells);
    EXPECT_EQ(applyExact(lut.data(), 4, scene.box(), clip).changed, 0) << "the second time changes nothing";
}

// Cells that other classes hold stay with them, and are counted per class;
// Background and values that are no class take the taught class.
TEST(Teach, LeavesOtherClassesCellsAndCountsThem)
{
    Scene scene;
    const QByteArray frame = scene.frame();
    std::vector<unsigned char> lut = emptyTable();
    lut[size_t(scene.bands[0].cell())] = 2;
    lut[size_t(scene.bands[1].cell())] = 5;
    lut[size_t(scene.bands[2].cell())] = 200;
    const std::vector<unsigned char> before = lut;
    const TeachCells cells = teachOne(scene.box(), frame);
    const TeachChange preview = previewTeaching(lut.data(), 1, TeachCells(), cells);
    EXPECT_EQ(lut, before) << "a preview writes nothing";
    const TeachChange change = applyTeaching(lut.data(), 1, TeachCells(), cells);
    EXPECT_EQ(preview.added, change.added);
    EXPECT_EQ(preview.left, change.left);
    EXPECT_EQ(lut[size_t(scene.bands[0].cell())], 2);
    EXPECT_EQ(lut[size_t(scene.bands[1].cell())], 5);
    EXPECT_EQ(lut[size_t(scene.bands[2].cell())], 1);
    EXPECT_EQ(change.left[2], 1);
    EXPECT_EQ(change.left[5], 1);
    EXPECT_EQ(change.leftTotal(), 2);
    EXPECT_TRUE(change.added[size_t(scene.bands[2].cell())]);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (lut[size_t(cell)] != before[size_t(cell)]) {
            EXPECT_TRUE(change.added[size_t(cell)]) << cell;
        }
    const int added = int(change.added.count());
    EXPECT_EQ(teachSummary(1, change),
              QStringLiteral("Teach Color 1: %1 cells; 1 cell left to Color 2, 1 cell left to Color 5").arg(added));
    // Teaching it again changes nothing and still says what was left.
    const TeachChange again = applyTeaching(lut.data(), 1, cells, cells);
    EXPECT_TRUE(again.added.none());
    EXPECT_EQ(teachSummary(1, again), "Teach Color 1: 0 cells; 1 cell left to Color 2, 1 cell left to Color 5");
}

// Over a clip, with the rectangle at the same place in every frame, the
// teach covers the object in every frame, under every light; one frame's
// teach covers it only under its own light.
TEST(Teach, OverAClipCoversTheObjectInEveryFrame)
{
    std::vector<Scene> lights(4);
    lights[1].wall.y += 2;
    lights[2].wall.y -= 3;
    lights[3].wall.cr += 2;
    lights[3].wall.cb -= 2;
    for (Colour& band : lights[1].bands)
        band.y += 2;
    for (Colour& band : lights[2].bands)
        band.y -= 3;
    for (Colour& band : lights[3].bands) {
        band.cr = std::min(15, band.cr + 2);
        band.cb -= 2;
    }
    QByteArray clip;
    for (size_t i = 0; i < lights.size(); ++i) {
        lights[i].noisePercent = 10;
        lights[i].seed = unsigned(i + 1);
        clip += lights[i].frame();
    }
    ASSERT_EQ(teachFrameCount(clip), 4);
    const TeachBox box = lights[0].box();
    std::vector<unsigned char> all = emptyTable(), first = emptyTable();
    applyTeaching(all.data(), 3, TeachCells(), teachOne(box, clip));
    applyTeaching(first.data(), 3, TeachCells(), teachOne(box, clip.left(FRAME_SIZE)));
    for (size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const QByteArray frame = clip.mid(int(i) * FRAME_SIZE, FRAME_SIZE);
        const Covered c = covered(lights[i], frame, all.data(), 3);
        EXPECT_GT(c.ballIn, c.ball * 95 / 100);
        EXPECT_EQ(c.wallIn, 0);
        if (i > 0) {
            EXPECT_LT(covered(lights[i], frame, first.data(), 3).ballIn, c.ball / 2);
        }
    }
}

// A higher tolerance gives every cell a lower one gives, and more at the
// ends of the range: monotonically wider, step by step.
TEST(Tolerance, WidensAndNarrowsMonotonically)
{
    Scene scene;
    scene.noisePercent = 20;
    // The object's colours shade into the wall's: cells that are partly
    // object and partly background, for the tolerance to decide.
    scene.bands[2] = {9, 10, 7};
    const QByteArray frame = scene.frame();
    const TeachScores scores = teachScores({TeachExample{scene.box(), frame}});
    ASSERT_TRUE(scores.any);
    TeachCells previous = teachCells(scores, TEACH_TOLERANCE_MIN);
    for (int t = TEACH_TOLERANCE_MIN + 1; t <= TEACH_TOLERANCE_MAX; ++t) {
        const TeachCells cells = teachCells(scores, t);
        EXPECT_EQ((previous & ~cells).count(), 0u) << "tolerance " << t << " dropped a cell";
        previous = cells;
    }
    const size_t narrow = teachCells(scores, 0).count(), middle = teachCells(scores, 50).count(),
                 wide = teachCells(scores, 100).count();
    EXPECT_LT(narrow, middle);
    EXPECT_LT(middle, wide);
    EXPECT_EQ(teachCells(scores, -20), teachCells(scores, 0));
    EXPECT_EQ(teachCells(scores, 300), teachCells(scores, 100));
    // The narrowest still holds the object's bright core; the widest also
    // colours next to the object's that no pixel showed.
    EXPECT_TRUE(teachCells(scores, 0)[size_t(scene.bands[0].cell())]);
    const Colour next{scene.bands[0].y, scene.bands[0].cr + 1, scene.bands[0].cb};
    EXPECT_TRUE(teachCells(scores, 100)[size_t(next.cell())]);
    EXPECT_FALSE(teachCells(scores, 50)[size_t(next.cell())]);
}

// The slider moves the class from what its teaching gave to what it gives
// now: cells it no longer gives go back to Background, cells picked by hand
// or taken by another class meanwhile stay.
TEST(Tolerance, MovingItRecomputesTheClassFromItsExamples)
{
    Scene scene;
    scene.noisePercent = 20;
    scene.bands[2] = {9, 10, 7};
    const std::vector<TeachExample> examples = {TeachExample{scene.box(), scene.frame()}};
    const TeachScores scores = teachScores(examples);
    const TeachCells middle = teachCells(scores, 50), narrow = teachCells(scores, 0), wide = teachCells(scores, 100);
    ASSERT_TRUE((middle & ~narrow).any());

    std::vector<unsigned char> lut = emptyTable();
    const int picked = lutIndex(3, 3, 3);
    lut[size_t(picked)] = 6;
    applyTeaching(lut.data(), 6, TeachCells(), middle);
    const std::vector<unsigned char> atMiddle = lut;
    // Another class took one of the taught cells meanwhile.
    int taken = -1;
    for (int cell = 0; cell < LUT_SIZE && taken < 0; ++cell)
        if ((middle & ~narrow)[size_t(cell)])
            taken = cell;
    lut[size_t(taken)] = 2;

    const TeachChange narrowed = applyTeaching(lut.data(), 6, middle, narrow);
    EXPECT_EQ(narrowed.removed.count(), (middle & ~narrow).count() - 1);
    EXPECT_TRUE(narrowed.added.none());
    EXPECT_EQ(lut[size_t(taken)], 2);
    EXPECT_EQ(lut[size_t(picked)], 6);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (cell != picked && cell != taken) {
            EXPECT_EQ(lut[size_t(cell)] == 6, narrow[size_t(cell)]) << cell;
        }
    EXPECT_EQ(teachSummary(6, narrowed),
              QStringLiteral("Teach Color 6: 0 cells, %1 cells out").arg(narrowed.removed.count()));

    const TeachChange widened = applyTeaching(lut.data(), 6, narrow, wide);
    EXPECT_EQ(widened.left[2], 1);
    applyTeaching(lut.data(), 6, wide, middle);
    lut[size_t(taken)] = atMiddle[size_t(taken)];
    EXPECT_EQ(lut, atMiddle) << "back at the start, the table is as it was";
}

TEST(Teach, SeveralExamplesTeachTogether)
{
    Scene left, right;
    right.cx = 120;
    right.bands[0] = {13, 6, 12};
    right.bands[1] = {11, 6, 11};
    right.bands[2] = {8, 7, 10};
    const TeachCells both = teachCells({TeachExample{left.box(), left.frame()}, TeachExample{right.box(), right.frame()}},
                                       TEACH_TOLERANCE_DEFAULT);
    for (const Scene& s : {left, right}) {
        for (const Colour& band : s.bands)
            EXPECT_TRUE(both[size_t(band.cell())]);
        EXPECT_FALSE(both[size_t(s.wall.cell())]);
    }
}

// Nothing to teach from: no example, an invalid box, no whole frame.
TEST(Teach, InvalidInputTeachesNothing)
{
    const struct {
        TeachBox box;
        bool valid;
    } boxes[] = {
        {{0, 0, 159, 119}, true},    {{159, 119, 159, 119}, true}, {{5, 5, 5, 90}, true},
        {{-1, 0, 10, 10}, false},    {{0, 0, 160, 10}, false},     {{0, 0, 10, 120}, false},
        {{10, 10, 9, 20}, false},    {{10, 10, 20, 9}, false},     {TeachBox(), false},
    };
    for (const auto& c : boxes) {
        SCOPED_TRACE(std::to_string(c.box.x0) + "," + std::to_string(c.box.y0) + "," + std::to_string(c.box.x1) +
                     "," + std::to_string(c.box.y1));
        EXPECT_EQ(teachBoxValid(c.box), c.valid);
        EXPECT_EQ(teachBoxPixels(c.box) > 0, c.valid);
    }
    Scene scene;
    const QByteArray frame = scene.frame();
    EXPECT_FALSE(teachScores({}).any);
    EXPECT_FALSE(teachScores({TeachExample{TeachBox{-1, 0, 10, 10}, frame}}).any);
    EXPECT_FALSE(teachScores({TeachExample{scene.box(), frame.left(FRAME_SIZE - 1)}}).any);
    EXPECT_TRUE(teachCells(std::vector<TeachExample>(), 100).none());
    EXPECT_EQ(teachFrameCount(frame + frame.left(100)), 1);

    std::vector<unsigned char> lut = emptyTable();
    for (int colorClass : {-1, 8})
        EXPECT_EQ(applyExact(lut.data(), colorClass, scene.box(), frame).cells, 0);
    EXPECT_EQ(applyExact(lut.data(), 1, TeachBox{0, 0, 160, 119}, frame).cells, 0);
    const TeachCells all = ~TeachCells();
    for (int colorClass : {0, 8})
        EXPECT_TRUE(applyTeaching(lut.data(), colorClass, TeachCells(), all).added.none());
    EXPECT_EQ(lut, emptyTable());
}

TEST(TeachTexts, SayWhatTheTeachDid)
{
    TeachChange one;
    one.added.set(5);
    TeachChange many;
    for (int cell = 0; cell < 14; ++cell)
        many.added.set(size_t(cell));
    many.left[2] = 3;
    TeachChange out;
    out.removed.set(1);
    out.removed.set(2);
    out.left[7] = 1;
    EXPECT_EQ(teachSummary(1, many), "Teach Color 1: 14 cells; 3 cells left to Color 2");
    EXPECT_EQ(teachSummary(4, one), "Teach Color 4: 1 cell");
    EXPECT_EQ(teachSummary(3, out), "Teach Color 3: 0 cells, 2 cells out; 1 cell left to Color 7");
    EXPECT_EQ(teachSummary(1, many, {"", "Ball", "Goal"}), "Teach Ball: 14 cells; 3 cells left to Goal");

    ExactChange exact;
    exact.pixels = 380;
    exact.cells = 9;
    exact.changed = 9;
    EXPECT_EQ(exactSummary(1, exact), "Add 380 pixels to Color 1");
    exact.changed = 0;
    EXPECT_EQ(exactSummary(1, exact), "No change: the 380 pixels are Color 1 already");
    exact.pixels = 1;
    EXPECT_EQ(exactSummary(0, exact), "No change: the pixel is Background already");
    exact.changed = 1;
    EXPECT_EQ(exactSummary(2, exact), "Add 1 pixel to Color 2");

    TeachCoverage coverage;
    coverage.inside = 269;  // 1.40 %
    coverage.outside = 19;  // 0.10 %
    EXPECT_EQ(coverageSummary(1, coverage),
              "Color 1 would cover 1.5 % of the picture: 1.4 % inside the rectangle, 0.1 % outside");
    EXPECT_EQ(coverageSummary(5, TeachCoverage()),
              "Color 5 would cover 0.0 % of the picture: 0.0 % inside the rectangle, 0.0 % outside");
}

// What the preview's line counts: the frame's pixels of the class inside
// and outside the rectangle.
TEST(TeachTexts, CoverageCountsThePixelsOfTheClassInsideAndOutside)
{
    Scene scene;
    const QByteArray frame = scene.frame();
    std::vector<unsigned char> lut = emptyTable();
    lut[size_t(scene.wall.cell())] = 2;
    for (const Colour& band : scene.bands)
        lut[size_t(band.cell())] = 1;
    const TeachBox box = scene.box();
    int ball = 0, wallInside = 0, wallOutside = 0;
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y) {
            const bool inside = x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
            ball += scene.ballInterior(x, y);
            wallInside += scene.wallInterior(x, y) && inside;
            wallOutside += scene.wallInterior(x, y) && !inside;
        }
    ASSERT_GT(wallInside, 0);
    const TeachCoverage balls = teachCoverage(lut.data(), bytesOf(frame), 1, box);
    EXPECT_EQ(balls.outside, 0);
    EXPECT_EQ(balls.inside, ball);
    const TeachCoverage walls = teachCoverage(lut.data(), bytesOf(frame), 2, box);
    EXPECT_EQ(walls.inside, wallInside);
    EXPECT_EQ(walls.outside, wallOutside);
}
