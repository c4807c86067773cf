// lumeye teach as a child process, on frames of the emulator's shaded scene:
// the exact teach is the window's drag cell for cell; a teach takes the
// ball and leaves the wall; other classes keep their cells; a clip is
// taught in every frame; bad rectangles, classes, tolerances and files are
// refused and write nothing.
#include "camsim_scene.h"
#include "dialog_answer.h"
#include "framecells.h"
#include "lumeye_child.h"
#include "lumeyegui.h"
#include "pixelimageview.h"
#include "teaching.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const uint32_t SEED = 1;
const int FRAME_INDEX = 0;

std::string shadedFrame(const SceneLight& light = camsim_light(0))
{
    std::string frame(FRAME_SIZE, '\0');
    camsim_render_scene(FRAME_INDEX, SEED, CamScene::Shaded, light, reinterpret_cast<uint8_t*>(&frame[0]));
    return frame;
}

// The four lights of the scene, one after another, the scene held still.
std::string shadedClip()
{
    std::string clip;
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step)
        clip += shadedFrame(camsim_light(step));
    return clip;
}

const SceneObject& ball()
{
    static const SceneObject b = camsim_scene_objects(FRAME_INDEX, SEED)[0];
    return b;
}

std::string ballBox()
{
    return std::to_string(ball().left) + "," + std::to_string(ball().top) + "," +
           std::to_string(ball().left + ball().width - 1) + "," + std::to_string(ball().top + ball().height - 1);
}

// Of the ball's pixels (its rim left out) and of everything else, the share
// the table gives the class.
struct Shares {
    double ball = 0, other = 0;
};

Shares sharesOf(const std::string& frame, const std::string& table, int colorClass)
{
    std::vector<uint8_t> mask(FRAME_SIZE);
    camsim_scene_mask(FRAME_INDEX, SEED, mask.data());
    int ballPixels = 0, ballIn = 0, otherPixels = 0, otherIn = 0;
    forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.data()), [&](int x, int y, int cell) {
        const uint8_t shown = mask[size_t(120 * x + y)];
        const bool in = static_cast<unsigned char>(table[size_t(cell)]) == colorClass;
        if (shown == 1) {
            ++ballPixels;
            ballIn += in;
        } else if (shown != CAMSIM_MASK_RIM) {
            ++otherPixels;
            otherIn += in;
        }
    });
    return {double(ballIn) / ballPixels, double(otherIn) / otherPixels};
}

int cellsOf(const std::string& table, int colorClass)
{
    int count = 0;
    for (char entry : table)
        count += static_cast<unsigned char>(entry) == colorClass;
    return count;
}

class LumeyeTeach : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = makeWorkFolder("lumeye-teach");
        ASSERT_FALSE(work.empty());
        writeWhole(file("frame.raw"), shadedFrame());
        writeWhole(file("scene.clip"), shadedClip());
    }
    void TearDown() override { EXPECT_TRUE(removeWorkFolder(work)); }

    std::string file(const std::string& name) const { return work + "/" + name; }
    LumeyeRun run(const std::vector<std::string>& args) const { return runLumeye(work, args); }
    LumeyeRun teach(const std::string& frames, int colorClass, const std::string& out,
                    const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> args = {"teach", "--frame", file(frames), "--box", ballBox(),
                                         "--class", std::to_string(colorClass)};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(file(out));
        return run(args);
    }

    std::string work;
};

}  // namespace

// --exact is the window's drag over the same rectangle, cell for cell, on a
// table of every class: the window given the table and the frame through
// its own Load LUT and Load Image, the drag made by its camera image. The
// line lumeye prints is the one the window shows.
TEST_F(LumeyeTeach, ExactIsTheWindowsDragCellForCell)
{
    std::string table(LUT_SIZE, '\0');
    for (int i = 0; i < LUT_SIZE; ++i)
        table[size_t(i)] = char(i % 5 == 0 ? i % 8 : i % 7 == 0 ? 200 : 0);
    writeWhole(file("start.lut"), table);
    for (int colorClass : {1, 6}) {
        SCOPED_TRACE("class " + std::to_string(colorClass));
        const std::string out = "exact" + std::to_string(colorClass) + ".lut";
        const LumeyeRun r = teach("frame.raw", colorClass, out, {"--lut", file("start.lut"), "--exact"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;

        LumeyeGUI window;
        {
            DialogAnswer answer(QString::fromStdString(file("start.lut")));
            window.loadLutClicked();
        }
        {
            DialogAnswer answer(QString::fromStdString(file("frame.raw")));
            window.loadImageClicked();
        }
        ASSERT_EQ(window.ui.status->text(), "Image Loaded Successfully");
        window.findChild<QAbstractButton*>(QString("radioButton%1").arg(colorClass))->click();
        const QRect box(ball().left, ball().top, ball().width, ball().height);
        emit static_cast<PixelImageView*>(window.ui.originalImage)->rectangleSelected(box, false, true);
        const std::string dragged(reinterpret_cast<const char*>(window.ui.lutView->lutData()), LUT_SIZE);
        EXPECT_EQ(readWhole(file(out)), dragged);
        EXPECT_NE(dragged, table);
        // The window's summary line; a second may say the class now covers a
        // wide share of the picture.
        EXPECT_EQ(r.out, window.ui.status->text().section('\n', 0, 0).toStdString() + "\n");
    }
}

// The teach takes the ball under the rectangle and leaves the wall in the
// rectangle's corners, which the exact teach takes; it prints how many
// cells it took.
TEST_F(LumeyeTeach, TakesTheBallAndLeavesTheWall)
{
    LumeyeRun r = teach("frame.raw", 1, "taught.lut");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string taught = readWhole(file("taught.lut"));
    ASSERT_EQ(taught.size(), size_t(LUT_SIZE));
    EXPECT_EQ(r.out, "Teach Color 1: " + std::to_string(cellsOf(taught, 1)) + " cells\n");
    const Shares teachShares = sharesOf(shadedFrame(), taught, 1);
    EXPECT_GT(teachShares.ball, 0.7);
    EXPECT_LT(teachShares.other, 0.005);

    r = teach("frame.raw", 1, "exact.lut", {"--exact"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shares exactShares = sharesOf(shadedFrame(), readWhole(file("exact.lut")), 1);
    EXPECT_EQ(exactShares.ball, 1.0);
    EXPECT_GT(exactShares.other, 0.5) << "the wall in the corners takes most of the picture";
}

// Starting from a table whose classes hold some of the ball's cells: those
// stay theirs, and the line counts them per class.
TEST_F(LumeyeTeach, LeavesOtherClassesCellsAndSaysHowManyPerClass)
{
    ASSERT_EQ(teach("frame.raw", 1, "alone.lut").code, 0);
    const std::string alone = readWhole(file("alone.lut"));
    std::string start(LUT_SIZE, '\0');
    int taken = 0;
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (alone[size_t(cell)] == 1 && taken++ < 5)
            start[size_t(cell)] = char(taken <= 3 ? 2 : 7);
    ASSERT_GT(taken, 5) << "the ball spans more than five cells";
    writeWhole(file("start.lut"), start);

    const LumeyeRun r = teach("frame.raw", 1, "taught.lut", {"--lut", file("start.lut")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string taught = readWhole(file("taught.lut"));
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        const char expected = start[size_t(cell)] != 0 ? start[size_t(cell)] : alone[size_t(cell)];
        EXPECT_EQ(taught[size_t(cell)], expected) << cell;
    }
    EXPECT_EQ(r.out, "Teach Color 1: " + std::to_string(cellsOf(alone, 1) - 5) +
                         " cells; 3 cells left to Color 2, 2 cells left to Color 7\n");
}

// The best any table could do for the ball over the four lights together,
// from the scene's own mask: each cell to the ball that holds at least as
// many of its pixels as of anything else.
std::string bestClipTable()
{
    std::vector<uint8_t> mask(FRAME_SIZE);
    camsim_scene_mask(FRAME_INDEX, SEED, mask.data());
    std::vector<int> ballPixels(LUT_SIZE, 0), otherPixels(LUT_SIZE, 0);
    const std::string clip = shadedClip();
    for (int f = 0; f < CAMSIM_LIGHT_COUNT; ++f)
        forEachFrameCell(reinterpret_cast<const unsigned char*>(clip.data()) + f * FRAME_SIZE,
                         [&](int x, int y, int cell) {
                             const uint8_t shown = mask[size_t(120 * x + y)];
                             if (shown == 1)
                                 ++ballPixels[size_t(cell)];
                             else if (shown != CAMSIM_MASK_RIM)
                                 ++otherPixels[size_t(cell)];
                         });
    std::string table(LUT_SIZE, '\0');
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (ballPixels[size_t(cell)] > 0 && ballPixels[size_t(cell)] >= otherPixels[size_t(cell)])
            table[size_t(cell)] = 3;
    return table;
}

// Over a clip, the rectangle at the same place in every frame: the ball
// under each of the four lights, nearly as well as the best table for all
// four could; taught from one frame alone, less of it.
TEST_F(LumeyeTeach, ClipTeachesTheBallInEveryFrame)
{
    ASSERT_EQ(teach("scene.clip", 3, "clip.lut").code, 0);
    ASSERT_EQ(teach("frame.raw", 3, "one.lut").code, 0);
    const std::string clip = readWhole(file("clip.lut")), one = readWhole(file("one.lut")), best = bestClipTable();
    double fromClip = 0, fromOne = 0;
    for (int step = 0; step < CAMSIM_LIGHT_COUNT; ++step) {
        SCOPED_TRACE(camsim_light(step).name);
        const std::string frame = shadedFrame(camsim_light(step));
        const Shares shares = sharesOf(frame, clip, 3);
        EXPECT_GT(shares.ball, 0.3);
        EXPECT_GT(shares.ball, 0.85 * sharesOf(frame, best, 3).ball);
        EXPECT_LT(shares.other, 0.005);
        fromClip += shares.ball;
        fromOne += sharesOf(frame, one, 3).ball;
    }
    EXPECT_GT(fromClip, fromOne * 1.1);
}

// --tolerance is the slider: the cells at a lower one are among those at a
// higher one; the default is the slider's.
TEST_F(LumeyeTeach, ToleranceWidensWhatTheTeachGives)
{
    std::vector<std::string> tables;
    for (const char* tolerance : {"0", "25", "50", "75", "100"}) {
        const std::string out = std::string("t") + tolerance + ".lut";
        const LumeyeRun r = teach("frame.raw", 4, out, {"--tolerance", tolerance});
        ASSERT_EQ(r.code, 0) << r.err;
        tables.push_back(readWhole(file(out)));
    }
    ASSERT_EQ(teach("frame.raw", 4, "default.lut").code, 0);
    EXPECT_EQ(readWhole(file("default.lut")), tables[2]);
    for (size_t i = 1; i < tables.size(); ++i)
        for (int cell = 0; cell < LUT_SIZE; ++cell) {
            if (tables[i - 1][size_t(cell)] == 4) {
                EXPECT_EQ(tables[i][size_t(cell)], 4) << "tolerance step " << i << ", cell " << cell;
            }
        }
    EXPECT_LT(cellsOf(tables.front(), 4), cellsOf(tables[2], 4));
    EXPECT_LT(cellsOf(tables[2], 4), cellsOf(tables.back(), 4));
}

// A bad rectangle, class or tolerance is a usage error; it says why and
// writes nothing.
TEST_F(LumeyeTeach, BadBoxClassOrToleranceIsAUsageErrorThatWritesNothing)
{
    const struct {
        std::vector<std::string> args;  // before the output's name
        const char* why;
    } cases[] = {
        {{"--box", "1,2,3", "--class", "1"}, "--box needs X0,Y0,X1,Y1"},
        {{"--box", "1,2,3,4,5", "--class", "1"}, "--box needs X0,Y0,X1,Y1"},
        {{"--box", "0,0,160,10", "--class", "1"}, "not '0,0,160,10'"},
        {{"--box", "0,0,10,120", "--class", "1"}, "--box needs"},
        {{"--box", "-1,0,10,10", "--class", "1"}, "--box needs"},
        {{"--box", "a,b,c,d", "--class", "1"}, "--box needs"},
        {{"--box", "1, 2,3,4", "--class", "1"}, "--box needs"},
        {{"--box", "", "--class", "1"}, "--box needs"},
        {{"--box", "1,2,3,4", "--class", "0"}, "--class needs a colour class from 1 to 7, not '0'"},
        {{"--box", "1,2,3,4", "--class", "8"}, "--class needs"},
        {{"--box", "1,2,3,4", "--class", "x"}, "--class needs"},
        {{"--box", "1,2,3,4", "--class", "1", "--tolerance", "101"}, "--tolerance needs a number from 0 to 100"},
        {{"--box", "1,2,3,4", "--class", "1", "--tolerance", "-5"}, "--tolerance needs"},
        {{"--box", "1,2,3,4", "--class", "1", "--exact", "--tolerance", "40"}, "has no --tolerance"},
        {{"--class", "1"}, "teach needs --frame, --box and --class"},
        {{"--box", "1,2,3,4"}, "teach needs --frame, --box and --class"},
        {{"--box", "1,2,3,4", "--class", "1", "--png", "x.png"}, "--png goes with"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"teach", "--frame", file("frame.raw")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file("out.lut"));
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        const LumeyeRun r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: lumeye"), std::string::npos);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(access(file("out.lut").c_str(), F_OK), 0) << "nothing written";
    }
    // The teach options belong to teach alone; teach takes one output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"overlay", "--lut", "t.lut", "--frame", "f.raw", "--class", "2"},
          std::vector<std::string>{"--box", "1,2,3,4", "check"}, std::vector<std::string>{"--exact", "ports"},
          std::vector<std::string>{"teach", "--frame", "f.raw", "--box", "1,2,3,4", "--class", "1"},
          std::vector<std::string>{"teach", "--frame", "f.raw", "--box", "1,2,3,4", "--class", "1", "a", "b"}}) {
        const LumeyeRun r = run(args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << args[1];
        EXPECT_TRUE(r.out.empty());
    }
}

// The corners may come in either order, as a drag may go either way; the
// box runs between them.
TEST_F(LumeyeTeach, CornersInEitherOrderAreTheSameRectangle)
{
    const std::string forward = ballBox();
    const std::string backward = std::to_string(ball().left + ball().width - 1) + "," + std::to_string(ball().top) +
                                 "," + std::to_string(ball().left) + "," +
                                 std::to_string(ball().top + ball().height - 1);
    for (const std::string& box : {forward, backward}) {
        const LumeyeRun r = run({"teach", "--frame", file("frame.raw"), "--box", box, "--class", "5",
                                 file(box == forward ? "forward.lut" : "backward.lut")});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    EXPECT_EQ(readWhole(file("forward.lut")), readWhole(file("backward.lut")));
}

// Files that cannot be taught from are refused with the reason, before
// anything is written: an existing output stays as it was.
TEST_F(LumeyeTeach, FilesOfTheWrongSizeAreRefusedAndNothingIsWritten)
{
    writeWhole(file("short.raw"), std::string(FRAME_SIZE - 1, '\x44'));
    writeWhole(file("broken.clip"), shadedFrame() + "x");
    writeWhole(file("short.lut"), std::string(LUT_SIZE - 1, '\1'));
    writeWhole(file("kept.lut"), std::string(LUT_SIZE, '\3'));
    const struct {
        const char* frame;
        std::vector<std::string> more;
        const char* out;
        const char* why;
    } cases[] = {
        {"short.raw", {}, "kept.lut", "short.raw has 19,199 bytes, a camera frame has 19,200"},
        {"broken.clip", {}, "kept.lut", "broken.clip has 19,201 bytes, not a whole number of 19,200-byte camera frames"},
        {"missing.raw", {}, "kept.lut", "missing.raw cannot be opened"},
        {"frame.raw", {"--lut", "@short.lut"}, "kept.lut", "short.lut has 4,095 bytes, a table has 4,096"},
        {"frame.raw", {}, "no/such/folder.lut", "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> more;
        for (const std::string& arg : c.more)
            more.push_back(arg[0] == '@' ? file(arg.substr(1)) : arg);
        const LumeyeRun r = teach(c.frame, 2, c.out, more);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(readWhole(file("kept.lut")), std::string(LUT_SIZE, '\3'));
    }
}

// Into standard output the table goes alone; the line goes to stderr.
TEST_F(LumeyeTeach, TableOnStandardOutputAndTheLineOnStandardError)
{
    ASSERT_EQ(teach("frame.raw", 1, "taught.lut").code, 0);
    const LumeyeRun r = run({"teach", "--frame", file("frame.raw"), "--box", ballBox(), "--class", "1", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, readWhole(file("taught.lut")));
    EXPECT_EQ(r.err.compare(0, 15, "Teach Color 1: "), 0) << r.err;
}
