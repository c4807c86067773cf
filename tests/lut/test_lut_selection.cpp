// Table edits over a rectangle of frame pixels, and the per-class coverage
// of the table and the frame.
#include "lut_test_util.h"
#include "lutmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {
struct RectCase {
    const char* name;
    QRect asked;
    QRect inside;  // the part of the frame it covers
};

const RectCase RECT_CASES[] = {
    {"inside", QRect(10, 20, 30, 15), QRect(10, 20, 30, 15)},
    {"one pixel", QRect(77, 3, 1, 1), QRect(77, 3, 1, 1)},
    {"from the left edge, chroma from the row above", QRect(0, 40, 3, 6), QRect(0, 40, 3, 6)},
    {"past the right and bottom edges", QRect(150, 110, 30, 30), QRect(150, 110, 10, 10)},
    {"from above and left of the frame", QRect(-5, -8, 12, 11), QRect(0, 0, 7, 3)},
    {"whole frame", QRect(0, 0, 160, 120), QRect(0, 0, 160, 120)},
};

// A captured-looking frame of scattered cells and a table holding every
// class, plus values that are no class.
struct LutSelection : ::testing::Test {
    LutModel model;
    unsigned char* lut = model.lutData();
    const unsigned char* frame = model.frameData();

    void SetUp() override
    {
        fillScattered(model.frameData(), 7);
        model.frameWritten();
        for (int i = 0; i < LUT_SIZE; ++i)
            lut[i] = static_cast<unsigned char>(i * 7 % 11);  // 0..10
    }
    std::vector<unsigned char> table() const { return std::vector<unsigned char>(lut, lut + LUT_SIZE); }
};
}  // namespace

TEST_F(LutSelection, AddGivesEveryPixelsCellTheClass)
{
    for (const RectCase& c : RECT_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<unsigned char> expected = table();
        std::set<int> cells;
        for (int y = c.inside.top(); y <= c.inside.bottom(); ++y)
            for (int x = c.inside.left(); x <= c.inside.right(); ++x) {
                expected[referenceCell(frame, x, y)] = 3;
                cells.insert(referenceCell(frame, x, y));
            }

        QSignalSpy changed(&model, &LutModel::changed);
        const LutModel::SelectionEdit edit = model.addRectangle(c.asked, 3);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(table(), expected);
        EXPECT_EQ(edit.pixels, c.inside.width() * c.inside.height());
        EXPECT_EQ(edit.cells, static_cast<int>(cells.size()));
    }
}

// Only the cells of the rectangle's pixels that hold the class go back to
// 0; other classes there, and the class elsewhere, stay.
TEST_F(LutSelection, RemoveTakesThePixelsCellsOutOfTheClass)
{
    for (const RectCase& c : RECT_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::vector<unsigned char> before = table();
        std::vector<unsigned char> expected = before;
        std::set<int> cells;
        int pixels = 0;
        for (int y = c.inside.top(); y <= c.inside.bottom(); ++y)
            for (int x = c.inside.left(); x <= c.inside.right(); ++x) {
                const int cell = referenceCell(frame, x, y);
                if (before[cell] == 4) {
                    expected[cell] = 0;
                    cells.insert(cell);
                    ++pixels;
                }
            }

        QSignalSpy changed(&model, &LutModel::changed);
        const LutModel::SelectionEdit edit = model.removeRectangle(c.asked, 4);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(table(), expected);
        EXPECT_EQ(edit.pixels, pixels);
        EXPECT_EQ(edit.cells, static_cast<int>(cells.size()));
        if (c.inside.width() * c.inside.height() > 100) {
            EXPECT_GT(edit.cells, 0) << "the fixture should hold the class inside the rectangle";
        }
    }
}

// A Background "add" erases the cells, as a Background pick does.
TEST_F(LutSelection, AddingBackgroundErasesTheCells)
{
    const QRect area(30, 30, 20, 20);
    model.addRectangle(area, 0);
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 50; ++x)
            ASSERT_EQ(lut[referenceCell(frame, x, y)], 0) << x << "," << y;
}

TEST_F(LutSelection, NothingToEditChangesAndEmitsNothing)
{
    struct Refused {
        const char* name;
        QRect rect;
        int colorClass;
        bool remove;
    };
    const Refused cases[] = {
        {"right of the frame", QRect(160, 0, 10, 10), 2, false},
        {"below the frame", QRect(0, 120, 10, 10), 2, true},
        {"empty", QRect(10, 10, 0, 5), 2, false},
        {"class 8", QRect(10, 10, 5, 5), 8, false},
        {"class -1", QRect(10, 10, 5, 5), -1, true},
    };
    const std::vector<unsigned char> before = table();
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&model, &LutModel::changed);
        const LutModel::SelectionEdit edit =
            c.remove ? model.removeRectangle(c.rect, c.colorClass) : model.addRectangle(c.rect, c.colorClass);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(edit.pixels, 0);
        EXPECT_EQ(edit.cells, 0);
        EXPECT_EQ(table(), before);
    }
}

// A rectangle none of whose cells hold the class changes nothing, but is
// still an edit: signalled once like any other.
TEST_F(LutSelection, RemovingAClassTheRectangleLacksStillSignalsOnce)
{
    std::memset(lut, 2, LUT_SIZE);
    QSignalSpy changed(&model, &LutModel::changed);
    const LutModel::SelectionEdit edit = model.removeRectangle(QRect(5, 5, 40, 40), 6);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.pixels, 0);
    EXPECT_EQ(std::count(lut, lut + LUT_SIZE, 2), LUT_SIZE);
}

namespace {
// The coverage as the test counts it from the frame and the table.
void expectCoverage(const LutModel& model)
{
    const unsigned char* lut = model.lutData();
    const std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> coverage = model.classCoverage();
    for (int k = 0; k < LutModel::CLASS_COUNT; ++k) {
        int pixels = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                pixels += lut[referenceCell(model.frameData(), x, y)] == k;
        EXPECT_EQ(coverage[k].cells, std::count(lut, lut + LUT_SIZE, k)) << "class " << k;
        EXPECT_EQ(coverage[k].pixels, pixels) << "class " << k;
        EXPECT_DOUBLE_EQ(coverage[k].share, pixels / 19200.0) << "class " << k;
    }
}
}  // namespace

TEST_F(LutSelection, CoverageCountsCellsAndPixelsPerClass)
{
    expectCoverage(model);
    model.addRectangle(QRect(20, 10, 60, 50), 5);
    expectCoverage(model);
    model.removeRectangle(QRect(40, 30, 60, 50), 5);
    expectCoverage(model);
    model.clearLut();
    expectCoverage(model);
}

// A flat frame: one class covers the whole frame but its first pixel, which
// has no Cb sample of its own.
TEST(LutCoverage, FlatFrameIsCoveredByItsCellsClass)
{
    LutModel model;
    fillFrame(model.frameData(), 9, 5);
    model.lutData()[lutIndex(9, 5, 5)] = 6;
    const std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> coverage = model.classCoverage();
    EXPECT_EQ(coverage[6].cells, 1);
    EXPECT_EQ(coverage[6].pixels, 19199);
    EXPECT_EQ(coverage[0].pixels, 1);
    expectCoverage(model);
}
