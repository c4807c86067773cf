// How well a drag teaches the object under it: on the camera emulator's
// shaded scene, one rectangle over the orange ball's bounding box, taught
// as a teach (the object under the rectangle) and as an exact teach (every
// cell under it), each into an empty table at the default tolerance.
//
// For each of the scene's four lights on its own, and for the four lights
// in one clip (the same picture under each light, the rectangle in the same
// place), it prints two shares, counted from the scene's own mask of where
// it drew what, leaving out the one-pixel rim around each object:
//   recall           the share of the ball's pixels that fall in the class;
//   false positives  the share of the other pixels that fall in it.
// Beside them, the best any table could do: every cell whose pixels are at
// least as often ball as anything else goes to the ball. The goals: each
// light on its own, a recall of at least 0.95 of the best's with false
// positives at most 0.5 % of the other pixels; the clip, at least 0.9 of
// the best's over the four lights, with the same bound.
//
// Then the same over many pictures of the moving scene (the worst of
// them), other rectangles and the scene's other objects, the tolerance's
// effect, and what a teach costs in time.
//
//   bench_teach [--frame F] [--pictures N]
#include "camsim_scene.h"
#include "framecells.h"
#include "teaching.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint32_t SEED = 1;
const int BALL = 0;  // the orange ball's place in the scene's object list

const double RECALL_GOAL_ONE_LIGHT = 0.95;
const double RECALL_GOAL_CLIP = 0.9;
const double FALSE_POSITIVE_LIMIT = 0.005;

// What a frame shows, pixel by pixel in the decoder's row-by-row order:
// the ball, something else, or a rim left out of the count.
enum class Truth : unsigned char { Ball, Other, Rim };

struct Picture {
    QByteArray frame;
    std::vector<Truth> truth;  // [160 * y + x]
};

Picture takePicture(int frameIndex, const SceneLight& light, int object = BALL)
{
    Picture picture;
    picture.frame.resize(FRAME_SIZE);
    camsim_render_scene(frameIndex, SEED, CamScene::Shaded, light, reinterpret_cast<uint8_t*>(picture.frame.data()));
    std::vector<uint8_t> mask(FRAME_SIZE);
    camsim_scene_mask(frameIndex, SEED, mask.data());
    picture.truth.resize(FRAME_SIZE);
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y) {
            const uint8_t shown = mask[size_t(FRAME_HEIGHT * x + y)];
            picture.truth[size_t(FRAME_WIDTH * y + x)] =
                shown == CAMSIM_MASK_RIM ? Truth::Rim : shown == object + 1 ? Truth::Ball : Truth::Other;
        }
    return picture;
}

// An object's bounding box, grown by margin pixels on every side (shrunk
// for a negative margin), within the picture.
TeachBox objectBox(int frameIndex, int object, int margin)
{
    const SceneObject o = camsim_scene_objects(frameIndex, SEED)[size_t(object)];
    return {std::max(0, o.left - margin), std::max(0, o.top - margin),
            std::min(FRAME_WIDTH - 1, o.left + o.width - 1 + margin),
            std::min(FRAME_HEIGHT - 1, o.top + o.height - 1 + margin)};
}

TeachBox ballBox(int frameIndex) { return objectBox(frameIndex, BALL, 0); }

// The cell of every pixel, in the decoder's order.
std::vector<int> cellsOf(const Picture& picture)
{
    std::vector<int> cells(FRAME_SIZE);
    forEachFrameCell(reinterpret_cast<const unsigned char*>(picture.frame.constData()),
                     [&](int x, int y, int cell) { cells[size_t(FRAME_WIDTH * y + x)] = cell; });
    return cells;
}

struct Shares {
    long ball = 0, other = 0;           // pixels of each kind
    long ballIn = 0, otherIn = 0;       // of those, in the class
    double recall() const { return ball ? double(ballIn) / double(ball) : 0; }
    double falsePositives() const { return other ? double(otherIn) / double(other) : 0; }
    void add(const Shares& more)
    {
        ball += more.ball;
        other += more.other;
        ballIn += more.ballIn;
        otherIn += more.otherIn;
    }
};

Shares measure(const std::vector<Picture>& pictures, const TeachCells& cells)
{
    Shares shares;
    for (const Picture& picture : pictures) {
        const std::vector<int> decoded = cellsOf(picture);
        for (size_t i = 0; i < decoded.size(); ++i) {
            const bool in = cells[size_t(decoded[i])];
            if (picture.truth[i] == Truth::Ball) {
                ++shares.ball;
                shares.ballIn += in;
            } else if (picture.truth[i] == Truth::Other) {
                ++shares.other;
                shares.otherIn += in;
            }
        }
    }
    return shares;
}

// Every cell whose pixels are at least as often ball as anything else.
TeachCells bestCells(const std::vector<Picture>& pictures)
{
    std::vector<long> ball(LUT_SIZE, 0), other(LUT_SIZE, 0);
    for (const Picture& picture : pictures) {
        const std::vector<int> decoded = cellsOf(picture);
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (picture.truth[i] == Truth::Ball)
                ++ball[size_t(decoded[i])];
            else if (picture.truth[i] == Truth::Other)
                ++other[size_t(decoded[i])];
        }
    }
    TeachCells cells;
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (ball[size_t(cell)] > 0 && ball[size_t(cell)] >= other[size_t(cell)])
            cells.set(size_t(cell));
    return cells;
}

QByteArray framesOf(const std::vector<Picture>& pictures)
{
    QByteArray frames;
    for (const Picture& picture : pictures)
        frames += picture.frame;
    return frames;
}

struct Row {
    Shares best, teach, exact;
    double ratio() const { return best.recall() > 0 ? teach.recall() / best.recall() : 0; }
    bool met(double recallGoal) const
    {
        return ratio() >= recallGoal && teach.falsePositives() <= FALSE_POSITIVE_LIMIT;
    }
};

Row rowFor(const std::vector<Picture>& pictures, const TeachBox& box, int tolerance = TEACH_TOLERANCE_DEFAULT)
{
    const QByteArray frames = framesOf(pictures);
    Row row;
    row.best = measure(pictures, bestCells(pictures));
    row.teach = measure(pictures, teachCells({TeachExample{box, frames}}, tolerance));
    row.exact = measure(pictures, exactCells(box, frames));
    return row;
}

void printHeader()
{
    printf("%-22s  %-17s  %-17s  %-17s  %s\n", "", "best", "teach", "exact", "teach/best");
    printf("%-22s  %-17s  %-17s  %-17s  %s\n", "light", "recall  false+", "recall  false+", "recall  false+",
           "recall");
}

void printRow(const char* name, const Row& row, double recallGoal)
{
    printf("%-22s  %6.3f %7.2f %%  %6.3f %7.2f %%  %6.3f %7.2f %%  %6.3f  %s\n", name, row.best.recall(),
           100 * row.best.falsePositives(), row.teach.recall(), 100 * row.teach.falsePositives(), row.exact.recall(),
           100 * row.exact.falsePositives(), row.ratio(), row.met(recallGoal) ? "goal met" : "GOAL MISSED");
}

std::vector<Picture> clipOfLights(int frameIndex, int object = BALL)
{
    std::vector<Picture> pictures;
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step)
        pictures.push_back(takePicture(frameIndex, camsim_light(step), object));
    return pictures;
}

bool printTable(int frameIndex)
{
    const TeachBox box = ballBox(frameIndex);
    const Picture normal = takePicture(frameIndex, camsim_light(0));
    int ball = 0, rim = 0;
    for (Truth t : normal.truth) {
        ball += t == Truth::Ball;
        rim += t == Truth::Rim;
    }
    printf("Shaded scene, picture %d, seed %u: a rectangle over the orange ball's bounding box\n", frameIndex, SEED);
    printf("(x %d..%d, y %d..%d, %d pixels): %d ball pixels, %d other pixels, %d rim pixels left out.\n\n", box.x0,
           box.x1, box.y0, box.y1, teachBoxPixels(box), ball, FRAME_SIZE - ball - rim, rim);
    printHeader();
    bool met = true;
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step) {
        const Row row = rowFor({takePicture(frameIndex, camsim_light(step))}, box);
        printRow(camsim_light(step).name, row, RECALL_GOAL_ONE_LIGHT);
        met = met && row.met(RECALL_GOAL_ONE_LIGHT);
    }
    const Row clip = rowFor(clipOfLights(frameIndex), box);
    printRow("four lights, one clip", clip, RECALL_GOAL_CLIP);
    printf("\nGoals: each light, teach recall >= %.2f of the best's; the clip, >= %.2f of the best's;\n"
           "false positives <= %.1f %% of the other pixels.\n\n",
           RECALL_GOAL_ONE_LIGHT, RECALL_GOAL_CLIP, 100 * FALSE_POSITIVE_LIMIT);
    return met && clip.met(RECALL_GOAL_CLIP);
}

// The same teach on many pictures of the moving scene: the ball in other
// places, the noise anew.
bool printWorst(int pictures)
{
    printf("Over pictures 0..%d of the moving scene, the worst of each:\n", pictures - 1);
    printf("%-22s  %-11s  %-11s  %-11s  %s\n", "light", "teach/best", "teach", "exact", "goals met");
    printf("%-22s  %-11s  %-11s  %-11s\n", "", "recall", "false+", "false+");
    bool met = true;
    for (int step = 0; step <= CAMSIM_LIGHT_COUNT; ++step) {
        const bool clip = step == CAMSIM_LIGHT_COUNT;
        double lowestRatio = 1e9, highestFalse = 0, highestExactFalse = 0;
        int metCount = 0;
        for (int f = 0; f < pictures; ++f) {
            const TeachBox box = ballBox(f);
            const Row row = clip ? rowFor(clipOfLights(f), box) : rowFor({takePicture(f, camsim_light(step))}, box);
            lowestRatio = std::min(lowestRatio, row.ratio());
            highestFalse = std::max(highestFalse, row.teach.falsePositives());
            highestExactFalse = std::max(highestExactFalse, row.exact.falsePositives());
            metCount += row.met(clip ? RECALL_GOAL_CLIP : RECALL_GOAL_ONE_LIGHT);
        }
        printf("%-22s  %6.3f       %6.2f %%     %6.2f %%     %d of %d\n",
               clip ? "four lights, one clip" : camsim_light(step).name, lowestRatio, 100 * highestFalse,
               100 * highestExactFalse, metCount, pictures);
        met = met && metCount == pictures;
    }
    printf("\n");
    return met;
}

// Beyond the benchmark's rectangle: a drag a little inside or outside the
// ball's bounding box, and the scene's other objects, each by its own
// bounding box. Per light and for the clip, the pictures whose teach meets
// the goals, and the lowest teach/best recall over them.
void printOtherRectangles(int pictures)
{
    const struct {
        const char* name;
        int object, margin;
    } targets[] = {
        {"ball, box 2 px inside", BALL, -2}, {"ball, box 3 px outside", BALL, 3}, {"blue box", 1, 0},
        {"green box", 2, 0},                 {"yellow box", 3, 0},              {"pink ball", 4, 0},
    };
    printf("Other rectangles and objects, over pictures 0..%d: goals met (lowest teach/best recall)\n", pictures - 1);
    printf("%-24s", "");
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step)
        printf("  %-14s", camsim_light(step).name);
    printf("  %s\n", "four lights");
    for (const auto& target : targets) {
        printf("%-24s", target.name);
        for (int step = 0; step <= CAMSIM_LIGHT_COUNT; ++step) {
            const bool clip = step == CAMSIM_LIGHT_COUNT;
            int met = 0;
            double lowest = 1e9;
            for (int f = 0; f < pictures; ++f) {
                const TeachBox box = objectBox(f, target.object, target.margin);
                const Row row = clip ? rowFor(clipOfLights(f, target.object), box)
                                     : rowFor({takePicture(f, camsim_light(step), target.object)}, box);
                met += row.met(clip ? RECALL_GOAL_CLIP : RECALL_GOAL_ONE_LIGHT);
                lowest = std::min(lowest, row.ratio());
            }
            printf("  %3d/%-3d (%.2f)", met, pictures, lowest);
        }
        printf("\n");
    }
    printf("\n");
}

void printTolerance(int frameIndex)
{
    const TeachBox box = ballBox(frameIndex);
    const std::vector<Picture> normal = {takePicture(frameIndex, camsim_light(0))};
    const std::vector<Picture> clip = clipOfLights(frameIndex);
    printf("The tolerance (default %d), picture %d:\n", TEACH_TOLERANCE_DEFAULT, frameIndex);
    printf("%-9s  %-24s  %-24s\n", "", "normal light", "four lights, one clip");
    printf("%-9s  %-24s  %-24s\n", "tolerance", "cells  recall  false+", "cells  recall  false+");
    for (int tolerance : {0, 10, 25, 40, 50, 60, 75, 90, 100}) {
        const TeachCells one = teachCells({TeachExample{box, framesOf(normal)}}, tolerance);
        const TeachCells all = teachCells({TeachExample{box, framesOf(clip)}}, tolerance);
        const Shares a = measure(normal, one), b = measure(clip, all);
        printf("%9d  %5zu  %6.3f %6.2f %%   %5zu  %6.3f %6.2f %%\n", tolerance, one.count(), a.recall(),
               100 * a.falsePositives(), all.count(), b.recall(), 100 * b.falsePositives());
    }
    printf("\n");
}

using Clock = std::chrono::steady_clock;

template <typename Work>
double medianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printTimes()
{
    const TeachBox box = ballBox(0);
    const QByteArray one = takePicture(0, camsim_light(0)).frame;
    QByteArray clip;
    for (int f = 0; f < 300; ++f)
        clip += takePicture(f, camsim_light(f / 75)).frame;
    const TeachScores scores = teachScores({TeachExample{box, one}});
    volatile size_t sink = 0;
    printf("Time (median):\n");
    printf("  scores of one frame            %8.3f ms\n",
           medianMs(51, [&] { sink = sink + teachScores({TeachExample{box, one}}).any; }));
    printf("  scores of a 300-frame clip     %8.3f ms\n",
           medianMs(7, [&] { sink = sink + teachScores({TeachExample{box, clip}}).any; }));
    printf("  cells at a tolerance           %8.3f ms\n",
           medianMs(201, [&] { sink = sink + teachCells(scores, 60).count(); }));
    printf("  exact cells, 300-frame clip    %8.3f ms\n", medianMs(7, [&] { sink = sink + exactCells(box, clip).count(); }));
}

}  // namespace

int main(int argc, char** argv)
{
    int frameIndex = 0;
    int pictures = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--frame"))
            frameIndex = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--pictures"))
            pictures = std::max(1, atoi(argv[i + 1]));
    }
    const bool table = printTable(frameIndex);
    const bool worst = printWorst(pictures);
    printOtherRectangles(pictures);
    printTolerance(frameIndex);
    printTimes();
    printf("\nGoals %s on picture %d, %s on all %d pictures.\n", table ? "met" : "MISSED", frameIndex,
           worst ? "met" : "MISSED", pictures);
    return 0;
}
