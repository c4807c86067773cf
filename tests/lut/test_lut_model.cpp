// The table edits of the LUT view: picks with and without interpolation,
// clearing and exchanging classes, and when each signals and re-renders.
#include "lut_test_util.h"
#include "lutview.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// The pixmap holds this colour until the first render, which paints a black background, so one
// corner pixel tells whether a render has happened.
const QRgb GREY = 0xFF808080;

// view must stay the first member, because changed and lut are initialised from it in declaration
// order.
struct LutModel : ::testing::Test {
    LUTView view;
    QSignalSpy changed{&view, SIGNAL(lutChanged())};
    // Points into the view's own table, so a test can write a starting state here without causing
    // a signal or a render.
    unsigned char* lut = view.lutData();

    bool rendered() const { return view.viewPixmap().toImage().pixel(0, 0) != GREY; }
    // Goes through the colour, since addColor takes no cell index: the class lands on the first
    // cell of that colour, which differs from (y, cr, cb) if an earlier cell shares it.
    void pickCell(int y, int cr, int cb, int colorClass, bool interpolate)
    {
        const QRgb color = cellRgb(y, cr, cb);
        view.addColor(qRed(color), qGreen(color), qBlue(color), colorClass, interpolate);
    }
    // Compares the raw byte, so values that are no class can be looked up too. Indexes come out
    // ascending, and expected lists must be in the same order.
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

TEST_F(LutModel, StartsEmptyWithClassColours)
{
    EXPECT_EQ(view.currentClass, 0);
    EXPECT_FALSE(view.interpolate);
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    for (int i = 0; i < 19200; ++i)
        ASSERT_EQ(view.frameData()[i], 0);
    const QColor colors[8] = {Qt::black,       Qt::cyan,  Qt::red,  Qt::darkYellow,
                              Qt::darkMagenta, Qt::white, Qt::blue, Qt::green};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(view.classColor(c), colors[c]) << c;
    // Outside 0 to 7 the colour is an invalid QColor, not the black of class 0; 255 is the largest
    // value a table byte can hold.
    EXPECT_FALSE(view.classColor(8).isValid());
    EXPECT_FALSE(view.classColor(255).isValid());
    EXPECT_FALSE(view.classColor(-1).isValid());
    EXPECT_FALSE(rendered());
}

TEST_F(LutModel, BlackPickChangesNothingAndSignalsNothing)
{
    // Black is the background of the view, so it is dropped before the signal and the render, even
    // with a valid class and interpolation on.
    view.addColor(0, 0, 0, 3, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(rendered());
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
}

TEST_F(LutModel, PickTakesTheFirstCellOfThatColour)
{
    view.addColor(0, 132, 0, 2, false);
    EXPECT_EQ(cellsHolding(2), std::vector<int>{lutIndex(0, 0, 0)});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(rendered());
}

TEST_F(LutModel, UnmatchedColourLeavesTableButSignalsAndRenders)
{
    for (const QRgb color : {qRgb(255, 0, 0), qRgb(1, 1, 1)}) {
        view.addColor(qRed(color), qGreen(color), qBlue(color), 4, false);
        EXPECT_EQ(cellsHolding(0).size(), 4096u);
    }
    view.addColor(300, 132, 0, 4, false);  // no channel beyond 255 aliases into a cell
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    // Two picks from the loop and the one with 300: each signals although no entry changed.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(rendered());
}

TEST_F(LutModel, InterpolationFillsTheSegmentToEachCellOfTheClass)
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
TEST_F(LutModel, InterpolationStepsAcrossEveryComponent)
{
    lut[lutIndex(2, 0, 0)] = 1;
    lut[lutIndex(5, 5, 5)] = 1;
    pickCell(7, 7, 7, 1, true);
    // In sixteenths the centre of 7 is 7 * 16 + 8 = 120. Step 4 of the first line is at (100, 92,
    // 92), cell (6, 5, 5); step 11 is at (65, 43, 43), cell (4, 2, 2). The line to (5, 5, 5)
    // crosses only (6, 6, 6) on its way, which the first line marks as well, so ten cells remain.
    EXPECT_EQ(cellsHolding(1), (std::vector<int>{lutIndex(2, 0, 0), lutIndex(3, 1, 1), lutIndex(3, 2, 2),
                                                  lutIndex(4, 2, 2), lutIndex(4, 3, 3), lutIndex(5, 4, 4),
                                                  lutIndex(5, 5, 5), lutIndex(6, 5, 5), lutIndex(6, 6, 6),
                                                  lutIndex(7, 7, 7)}));
}

TEST_F(LutModel, InterpolationWithoutOtherCellsSetsOnlyThePick)
{
    pickCell(9, 4, 11, 5, true);
    EXPECT_EQ(cellsHolding(5), std::vector<int>{lutIndex(9, 4, 11)});
}

TEST_F(LutModel, ClassZeroErasesOneCellAndNeverInterpolates)
{
    lut[lutIndex(0, 0, 15)] = 3;
    lut[lutIndex(0, 0, 4)] = 3;
    // Interpolation is asked for but must be ignored: nearly the whole table holds 0, and lines to
    // all those cells could run over classified ones. Only (0, 0, 15) stays nonzero, hence 4095
    // below.
    pickCell(0, 0, 4, 0, true);
    EXPECT_EQ(cellsHolding(3), std::vector<int>{lutIndex(0, 0, 15)});
    EXPECT_EQ(cellsHolding(0).size(), 4095u);
}

TEST_F(LutModel, InterpolationOverwritesOtherClassesAndDropsTopBits)
{
    lut[lutIndex(0, 0, 15)] = 3;
    lut[lutIndex(0, 0, 7)] = 5;
    lut[lutIndex(12, 1, 1)] = 200;  // a value from a file: no class
    pickCell(0, 0, 0, 3, true);
    EXPECT_EQ(lut[lutIndex(0, 0, 7)], 3);
    // This cell lies off the segment, so the top bit is dropped across the table and not just
    // along the line: 200 is 0xC8, 72 is 0x48.
    EXPECT_EQ(lut[lutIndex(12, 1, 1)], 200 - 128);
    EXPECT_EQ(cellsHolding(5).size(), 0u);
}

TEST_F(LutModel, ExchangeSwapsTwoClassesInOnePass)
{
    const unsigned char before[] = {2, 5, 3, 0, 7, 200, 5, 2, 130};
    // 200 and 130 lose their top bit, but 130 ends as 2 and not 5: the swap looks at the entry as
    // it was, not at what is left of it. Replacing 2 by 5 and then 5 by 2 would merge the classes
    // instead.
    const unsigned char after[] = {5, 2, 3, 0, 7, 72, 2, 5, 2};
    std::copy(std::begin(before), std::end(before), lut);
    view.exchangeClasses(2, 5);
    for (size_t i = 0; i < sizeof before; ++i)
        EXPECT_EQ(lut[i], after[i]) << "entry " << i;
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModel, ExchangeOfAClassWithItselfChangesNoClass)
{
    const unsigned char before[] = {4, 4, 1, 0, 135};
    std::copy(std::begin(before), std::end(before), lut);
    view.exchangeClasses(4, 4);
    // The class survives being swapped with itself, while 135 still becomes 135 - 128 = 7, so the
    // pass over the table does run.
    const unsigned char after[] = {4, 4, 1, 0, 7};
    for (size_t i = 0; i < sizeof before; ++i)
        EXPECT_EQ(lut[i], after[i]) << "entry " << i;
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModel, ClearClassZeroesOneClassOnly)
{
    lut[10] = 6;
    lut[20] = 6;
    lut[30] = 1;
    lut[40] = 9;
    view.clearClass(6);
    EXPECT_EQ(cellsHolding(6).size(), 0u);
    EXPECT_EQ(lut[30], 1);
    EXPECT_EQ(lut[40], 9);
    // Clearing class 0 writes 0 over 0, yet it counts as an edit and gives the second signal.
    view.clearClass(0);
    EXPECT_EQ(lut[30], 1);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LutModel, ClearLutZeroesEverything)
{
    std::fill(lut, lut + LUT_SIZE, 7);
    lut[0] = 250;
    view.clearLut();
    EXPECT_EQ(cellsHolding(0).size(), 4096u);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LutModel, ClassesOutsideTheEightAreRefused)
{
    // This is the cell that the colour (0, 132, 0) picks, so an accepted pick would overwrite the
    // 2.
    lut[lutIndex(0, 0, 0)] = 2;
    view.addColor(0, 132, 0, 8, false);
    view.addColor(0, 132, 0, -1, true);
    view.exchangeClasses(2, 200);
    // 130 without its top bit is 2, the class held above: the argument has to be refused as it is,
    // not reduced to seven bits first.
    view.clearClass(130);
    EXPECT_EQ(lut[lutIndex(0, 0, 0)], 2);
    EXPECT_EQ(changed.count(), 0);
}

// A pick and an unmatched pick signal before the view is redrawn; clearing
// and exchanging redraw first. A receiver sees the view as it stood.
TEST_F(LutModel, SignalAndRenderOrderPerOperation)
{
    struct Case {
        const char* name;
        std::function<void(LUTView&)> edit;
        bool renderedBeforeSignal;
    };
    const Case cases[] = {
        {"pick", [](LUTView& v) { v.addColor(0, 132, 0, 1, false); }, false},
        {"unmatched pick", [](LUTView& v) { v.addColor(255, 0, 0, 1, false); }, false},
        {"clear table", [](LUTView& v) { v.clearLut(); }, true},
        {"clear class", [](LUTView& v) { v.clearClass(1); }, true},
        {"exchange", [](LUTView& v) { v.exchangeClasses(1, 2); }, true},
    };
    for (const Case& c : cases) {
        // Each case needs its own view, as the grey is gone for good after one render.
        LUTView fresh;
        bool renderedAtSignal = false;
        // The connection is direct within one thread, so the lambda runs in the middle of the edit
        // and sees the pixmap as it is at that moment.
        QObject::connect(&fresh, &LUTView::lutChanged,
                         [&] { renderedAtSignal = fresh.viewPixmap().toImage().pixel(0, 0) != GREY; });
        c.edit(fresh);
        EXPECT_EQ(renderedAtSignal, c.renderedBeforeSignal) << c.name;
        // Whichever comes first, the view has been rendered by the time the edit returns.
        EXPECT_NE(fresh.viewPixmap().toImage().pixel(0, 0), GREY) << c.name;
    }
}
