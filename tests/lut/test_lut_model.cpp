// The table edits of the table model: picks with and without
// interpolation, clearing and exchanging classes, and when each signals;
// frames and tables set from elsewhere.
#include "lut_test_util.h"
#include "lutmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {
struct LutModelEdits : ::testing::Test {
    LutModel model;
    QSignalSpy changed{&model, &LutModel::changed};
    QSignalSpy edited{&model, &LutModel::edited};
    unsigned char* lut = model.lutData();

    void pickCell(int y, int cr, int cb, int colorClass, bool interpolate)
    {
        const QRgb color = cellRgb(y, cr, cb);
        model.addColor(qRed(color), qGreen(color), qBlue(color), colorClass, interpolate);
    }
    std::vector<int> cellsHolding(int value) const
    {
        std::vector<int> cells;
        for (int i = 0; i < LUT_SIZE; ++i)
            if (lut[i] == value)
                cells.push_back(i);
        return cells;
    }
};
}  // namespace

TEST_F(LutModelEdits, StartsEmptyWithClassColours)
{
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    for (int i = 0; i < 19200; ++i)
        ASSERT_EQ(model.frameData()[i], 0);
    const QColor colors[8] = {Qt::black,       Qt::cyan,  Qt::red,  Qt::darkYellow,
                              Qt::darkMagenta, Qt::white, Qt::blue, Qt::green};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(model.classColor(c), colors[c]) << c;
    EXPECT_FALSE(model.classColor(8).isValid());
    EXPECT_FALSE(model.classColor(255).isValid());
    EXPECT_FALSE(model.classColor(-1).isValid());
    EXPECT_EQ(model.frameVersion(), 0u);
}

TEST_F(LutModelEdits, BlackPickChangesNothingAndSignalsNothing)
{
    model.addColor(0, 0, 0, 3, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
}

TEST_F(LutModelEdits, PickTakesTheFirstCellOfThatColour)
{
    model.addColor(0, 132, 0, 2, false);
    EXPECT_EQ(cellsHolding(2), std::vector<int>{lutIndex(0, 0, 0)});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(LutModelEdits, UnmatchedColourLeavesTableButSignals)
{
    for (const QRgb color : {qRgb(255, 0, 0), qRgb(1, 1, 1)}) {
        model.addColor(qRed(color), qGreen(color), qBlue(color), 4, false);
        EXPECT_EQ(cellsHolding(0).size(), 4096u);
    }
    model.addColor(300, 132, 0, 4, false);  // no channel beyond 255 aliases into a cell
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edited.count(), 3);
}

TEST_F(LutModelEdits, InterpolationFillsTheSegmentToEachCellOfTheClass)
{
    lut[lutIndex(0, 0, 15)] = 3;
    pickCell(0, 0, 0, 3, true);
    std::vector<int> expected;
    for (int cb = 0; cb < 16; ++cb)
        expected.push_back(lutIndex(0, 0, cb));
    EXPECT_EQ(cellsHolding(3), expected);
    EXPECT_EQ(cellsHolding(0).size(), 4096u - 16);
}

// Worked by hand: from the centre of (7, 7, 7) in sixteenths, sixteen
// steps of (-5, -7, -7) towards (2, 0, 0) and of (-2, -2, -2) towards
// (5, 5, 5); each point marks the cell it falls in.
TEST_F(LutModelEdits, InterpolationStepsAcrossEveryComponent)
{
    lut[lutIndex(2, 0, 0)] = 1;
    lut[lutIndex(5, 5, 5)] = 1;
    pickCell(7, 7, 7, 1, true);
    EXPECT_EQ(cellsHolding(1), (std::vector<int>{lutIndex(2, 0, 0), lutIndex(3, 1, 1), lutIndex(3, 2, 2),
                                                  lutIndex(4, 2, 2), lutIndex(4, 3, 3), lutIndex(5, 4, 4),
                                                  lutIndex(5, 5, 5), lutIndex(6, 5, 5), lutIndex(6, 6, 6),
                                                  lutIndex(7, 7, 7)}));
}

TEST_F(LutModelEdits, InterpolationWithoutOtherCellsSetsOnlyThePick)
{
    pickCell(9, 4, 11, 5, true);
    EXPECT_EQ(cellsHolding(5), std::vector<int>{lutIndex(9, 4, 11)});
}

TEST_F(LutModelEdits, ClassZeroErasesOneCellAndNeverInterpolates)
{
    lut[lutIndex(0, 0, 15)] = 3;
    lut[lutIndex(0, 0, 4)] = 3;
    pickCell(0, 0, 4, 0, true);
    EXPECT_EQ(cellsHolding(3), std::vector<int>{lutIndex(0, 0, 15)});
    EXPECT_EQ(cellsHolding(0).size(), 4095u);
}

TEST_F(LutModelEdits, InterpolationOverwritesOtherClassesAndDropsTopBits)
{
    lut[lutIndex(0, 0, 15)] = 3;
    lut[lutIndex(0, 0, 7)] = 5;
    lut[lutIndex(12, 1, 1)] = 200;  // a value from a file: no class
    pickCell(0, 0, 0, 3, true);
    EXPECT_EQ(lut[lutIndex(0, 0, 7)], 3);
    EXPECT_EQ(lut[lutIndex(12, 1, 1)], 200 - 128);
    EXPECT_EQ(cellsHolding(5).size(), 0u);
}

TEST_F(LutModelEdits, ExchangeSwapsTwoClassesInOnePass)
{
    const unsigned char before[] = {2, 5, 3, 0, 7, 200, 5, 2, 130};
    const unsigned char after[] = {5, 2, 3, 0, 7, 72, 2, 5, 2};
    std::copy(std::begin(before), std::end(before), lut);
    model.exchangeClasses(2, 5);
    for (size_t i = 0; i < sizeof before; ++i)
        EXPECT_EQ(lut[i], after[i]) << "entry " << i;
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModelEdits, ExchangeOfAClassWithItselfChangesNoClass)
{
    const unsigned char before[] = {4, 4, 1, 0, 135};
    std::copy(std::begin(before), std::end(before), lut);
    model.exchangeClasses(4, 4);
    const unsigned char after[] = {4, 4, 1, 0, 7};
    for (size_t i = 0; i < sizeof before; ++i)
        EXPECT_EQ(lut[i], after[i]) << "entry " << i;
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModelEdits, ClearClassZeroesOneClassOnly)
{
    lut[10] = 6;
    lut[20] = 6;
    lut[30] = 1;
    lut[40] = 9;
    model.clearClass(6);
    EXPECT_EQ(cellsHolding(6).size(), 0u);
    EXPECT_EQ(lut[30], 1);
    EXPECT_EQ(lut[40], 9);
    model.clearClass(0);
    EXPECT_EQ(lut[30], 1);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LutModelEdits, ClearLutZeroesEverything)
{
    std::fill(lut, lut + LUT_SIZE, 7);
    lut[0] = 250;
    model.clearLut();
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModelEdits, ClassesOutsideTheEightAreRefused)
{
    lut[lutIndex(0, 0, 0)] = 2;
    model.addColor(0, 132, 0, 8, false);
    model.addColor(0, 132, 0, -1, true);
    model.exchangeClasses(2, 200);
    model.clearClass(130);
    EXPECT_EQ(lut[lutIndex(0, 0, 0)], 2);
    EXPECT_EQ(changed.count(), 0);
}

// The views redraw on changed(); the undo history records on edited(),
// which comes after, once the views show the change. A frame or a table
// set from elsewhere is no edit: the caller names it.
TEST_F(LutModelEdits, EditsSignalChangedThenEditedAndReplacementsOnlyChanged)
{
    std::vector<const char*> order;
    QObject::connect(&model, &LutModel::changed, [&] { order.push_back("changed"); });
    QObject::connect(&model, &LutModel::edited, [&] { order.push_back("edited"); });
    model.clearClass(1);
    EXPECT_EQ(order, (std::vector<const char*>{"changed", "edited"}));

    order.clear();
    unsigned char table[LUT_SIZE];
    std::fill(table, table + LUT_SIZE, 3);
    model.setTable(table);
    EXPECT_EQ(cellsHolding(3).size(), 4096u);
    unsigned char frame[19200];
    fillFrame(frame, 5, 9);
    model.setFrame(frame);
    EXPECT_EQ(model.frameData()[100], 5 * 16 + 9);
    model.frameWritten();
    model.tableWritten();
    EXPECT_EQ(order, (std::vector<const char*>{"changed", "changed", "changed", "changed"}));
    EXPECT_EQ(model.frameVersion(), 2u);
}

// The pixels per cell follow each frame set or announced.
TEST_F(LutModelEdits, CellCountsFollowTheFrame)
{
    EXPECT_EQ(model.cellPixelCount(lutIndex(0, 0, 0)), 19200 - 1);
    unsigned char frame[19200];
    fillFrame(frame, 5, 9);
    model.setFrame(frame);
    EXPECT_EQ(model.cellPixelCount(lutIndex(5, 9, 9)), 19200 - 1);
    EXPECT_EQ(model.cellPixelCount(lutIndex(0, 0, 0)), 0);
    fillFrame(model.frameData(), 2, 1);
    model.frameWritten();
    EXPECT_EQ(model.cellPixelCount(lutIndex(2, 1, 1)), 19200 - 1);
    EXPECT_EQ(model.cellPixelCount(-1), 0);
    EXPECT_EQ(model.cellPixelCount(LUT_SIZE), 0);
}

// What drags taught a class goes with its cells: a teach keeps its
// rectangle and frame, a tolerance moves the cells, an exchange swaps the
// lessons, an erase of the class or the table drops them; a teach of the
// background or outside the frame is refused.
TEST_F(LutModelEdits, LessonsFollowTheClassesEdits)
{
    unsigned char frame[19200];
    fillFrame(frame, 3, 4);
    for (int x = 40; x < 80; ++x)
        for (int y = 30; y < 70; ++y)
            framePixel(frame, x, y) = x % 2 ? 0xC6 : 0xCA;  // a patch of cell (12, 10, 6)
    model.setFrame(frame);
    const QByteArray shown(reinterpret_cast<const char*>(frame), 19200);
    changed.clear();
    edited.clear();

    EXPECT_TRUE(model.teach(QRect(0, 0, 10, 10), shown, 0).added.none());
    EXPECT_TRUE(model.teach(QRect(200, 0, 10, 10), shown, 2).added.none());
    EXPECT_EQ(edited.count(), 0);

    const TeachChange change = model.teach(QRect(38, 28, 44, 44), shown, 2);
    EXPECT_TRUE(change.added[size_t(lutIndex(12, 10, 6))]);
    EXPECT_EQ(lut[lutIndex(12, 10, 6)], 2);
    EXPECT_EQ(lut[lutIndex(3, 4, 4)], 0) << "the plain picture around it is no object";
    EXPECT_EQ(edited.count(), 1);
    ASSERT_TRUE(model.hasExamples(2));
    EXPECT_EQ(model.lessons()[2].examples[0].box.x0, 38);
    EXPECT_EQ(model.lessons()[2].examples[0].frames, shown);

    EXPECT_TRUE(model.previewTolerance(2, 0).removed.any() || model.previewTolerance(2, 100).added.any());
    model.setTolerance(2, 37);
    EXPECT_EQ(model.tolerance(2), 37);

    model.exchangeClasses(2, 5);
    EXPECT_FALSE(model.hasExamples(2));
    EXPECT_TRUE(model.hasExamples(5));
    EXPECT_EQ(model.tolerance(5), 37);

    const LutModel::Lessons kept = model.lessons();
    model.clearClass(5);
    EXPECT_FALSE(model.hasExamples(5));
    model.setLessons(kept);
    EXPECT_TRUE(model.hasExamples(5));
    model.clearLut();
    EXPECT_FALSE(model.hasExamples(5));
    model.setLessons(kept);
    model.forgetLessons();
    EXPECT_FALSE(model.hasExamples(5));
}
