// The colour table's history: every editing action is one undo step, undone
// and redone byte for byte with the views redrawn; the last 100 steps are
// kept; the keys and buttons; the title; and the question before closing
// over unsaved changes.
#include "lutcolor.h"
#include "mouse_events.h"
#include "tablehistory.h"
#include "window_files.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

// Two halves of one colour each: cell (10, 4, 4) on the left, (6, 12, 12)
// on the right.
QByteArray halvesFrame()
{
    QByteArray frame(FRAME_SIZE, '\0');
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            frame[FRAME_HEIGHT * x + y] = static_cast<char>(x < 80 ? 0xA4 : 0x6C);
    return frame;
}

// Every class somewhere, in no regular order.
Table patternTable(int seed)
{
    Table table(LUT_SIZE);
    for (int i = 0; i < LUT_SIZE; ++i)
        table[i] = static_cast<unsigned char>((i * (7 - 2 * seed) + i / 256 + seed) % 8);
    return table;
}

QRgb cellColor(int y, int cr, int cb)
{
    unsigned char r, g, b;
    yCrCbToRgb(y, cr, cb, &r, &g, &b);
    return qRgb(r, g, b);
}

QImage viewImage(const LUTView* view)
{
    return view->viewPixmap().toImage();
}

struct WindowHistory : WindowWithFiles {
    QUndoStack* steps = window.history->stack();

    void clickImage(QPointF at)
    {
        sendMouseEvent(ui.originalImage, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A click in the 3-D view on a point drawn in the cell's colour.
    void clickView(QRgb color)
    {
        const QImage image = viewImage(ui.lutView);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u)) {
                    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                        sendMouseEvent(ui.lutView, type, QPointF(x, y), Qt::LeftButton,
                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
                    }
                    return;
                }
        ADD_FAILURE() << "no point of that colour in the 3-D view";
    }
    // A frame to pick from and a table with every class.
    void startEditing()
    {
        loadFrame(halvesFrame());
        loadTable(patternTable(0));
    }
};

struct EditCase {
    const char* name;
    const char* stepText;
    std::function<void(WindowHistory&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

const EditCase EDIT_CASES[] = {
    {"PickFromImage", "Pick",
     [](WindowHistory& t) {
         t.ui.radioButton3->click();
         t.clickImage(QPointF(40, 60));
     }},
    {"PickFromLutView", "Pick",
     [](WindowHistory& t) {
         t.ui.radioButton5->click();
         t.clickView(cellColor(6, 12, 12));
     }},
    {"InterpolatedPickFromLutView", "Pick",
     [](WindowHistory& t) {
         t.ui.radioButton1->click();
         t.ui.checkBox_interpolate->click();
         t.clickView(cellColor(6, 12, 12));
     }},
    {"EraseColor", "Erase Color",
     [](WindowHistory& t) {
         t.ui.radioButton4->click();
         t.ui.pushButton_erase->click();
     }},
    {"EraseLut", "Erase LUT", [](WindowHistory& t) { t.ui.eraseLut->click(); }},
    {"ExchangeColor", "Exchange Color",
     [](WindowHistory& t) {
         t.ui.radioButton2->click();
         t.ui.colorCombo->setCurrentIndex(7);
         t.ui.pushButton_exchange->click();
     }},
    {"LoadLutFromFile", "Load LUT",
     [](WindowHistory& t) {
         writeFile(t.path("other.lut"), bytesOf(patternTable(1)));
         t.loadLut(t.path("other.lut"));
     }},
};

struct TableEditUndo : WindowHistory, ::testing::WithParamInterface<EditCase> {};

// One step per action; undo puts back every byte and the views as they
// were, redo the same for the edited table.
TEST_P(TableEditUndo, IsOneStepUndoneAndRedoneByteExact)
{
    startEditing();
    const Table before = tableOf(window);
    const QImage overlayBefore = shownPicture(ui.overlayImage);
    const QImage viewBefore = viewImage(ui.lutView);
    const QString countBefore = window.findChild<QLabel*>("classCount4")->text();
    const int stepsBefore = steps->count();

    GetParam().edit(*this);
    const Table after = tableOf(window);
    ASSERT_NE(after, before);
    EXPECT_EQ(steps->count(), stepsBefore + 1);
    EXPECT_EQ(steps->undoText(), GetParam().stepText);
    const QImage overlayAfter = shownPicture(ui.overlayImage);
    const QImage viewAfter = viewImage(ui.lutView);

    ui.pushButton_undo->click();
    EXPECT_EQ(tableOf(window), before);
    EXPECT_EQ(shownPicture(ui.overlayImage), overlayBefore);
    EXPECT_EQ(viewImage(ui.lutView), viewBefore);
    EXPECT_EQ(window.findChild<QLabel*>("classCount4")->text(), countBefore);

    ui.pushButton_redo->click();
    EXPECT_EQ(tableOf(window), after);
    EXPECT_EQ(shownPicture(ui.overlayImage), overlayAfter);
    EXPECT_EQ(viewImage(ui.lutView), viewAfter);
    EXPECT_EQ(steps->count(), stepsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, TableEditUndo, ::testing::ValuesIn(EDIT_CASES),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Actions that leave the table as it was make no step: there is nothing to
// take back.
TEST_F(WindowHistory, UnchangingActionsMakeNoStep)
{
    startEditing();
    const int stepsBefore = steps->count();
    ui.radioButton6->click();
    clickImage(QPointF(40, 60));  // cell (10, 4, 4) already holds class 6
    ui.radioButton0->click();
    ui.pushButton_exchange->click();  // the background takes part in no exchange
    ui.radioButton3->click();
    ui.colorCombo->setCurrentIndex(3);
    ui.pushButton_exchange->click();  // a class with itself
    loadLut(QString());  // cancelled
    EXPECT_EQ(steps->count(), stepsBefore);
}

// The oldest steps go once 100 are kept; each undo goes back one state.
TEST_F(WindowHistory, KeepsTheLastHundredSteps)
{
    loadFrame(halvesFrame());
    std::vector<Table> states{tableOf(window)};
    const int actions = TableHistory::STEP_LIMIT + 5;
    for (int k = 0; k < actions; ++k) {
        (k % 2 == 0 ? ui.radioButton2 : ui.radioButton1)->click();
        clickImage(QPointF(40, 60));
        states.push_back(tableOf(window));
    }
    ASSERT_EQ(steps->count(), TableHistory::STEP_LIMIT);
    for (int k = 1; k <= TableHistory::STEP_LIMIT; ++k) {
        ASSERT_TRUE(ui.pushButton_undo->isEnabled()) << "undo " << k;
        ui.pushButton_undo->click();
        ASSERT_EQ(tableOf(window), states[actions - k]) << "undo " << k;
    }
    EXPECT_FALSE(ui.pushButton_undo->isEnabled());
    ui.pushButton_undo->click();
    EXPECT_EQ(tableOf(window), states[actions - TableHistory::STEP_LIMIT]);
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, wherever the focus is in
// the window.
TEST_F(WindowHistory, KeysUndoAndRedo)
{
    startEditing();
    const Table loaded = tableOf(window);
    ui.eraseLut->click();
    const Table erased = tableOf(window);
    ASSERT_NE(erased, loaded);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tableOf(window), loaded);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tableOf(window), erased);
    QTest::keyClick(ui.lutView, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tableOf(window), loaded);
    QTest::keyClick(ui.colorCombo, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(tableOf(window), erased);
}

// The buttons are off while there is nothing to undo or redo, and say why;
// while on, they name the step.
TEST_F(WindowHistory, ButtonsFollowTheHistoryAndSayWhy)
{
    EXPECT_FALSE(ui.pushButton_undo->isEnabled());
    EXPECT_FALSE(ui.pushButton_redo->isEnabled());
    EXPECT_TRUE(ui.pushButton_undo->toolTip().contains("Nothing to undo")) << ui.pushButton_undo->toolTip().toStdString();
    EXPECT_TRUE(ui.pushButton_redo->toolTip().contains("Nothing to redo"));

    ui.radioButton0->click();
    ui.pushButton_erase->click();  // background: nothing changes
    EXPECT_FALSE(ui.pushButton_undo->isEnabled());
    startEditing();
    ui.eraseLut->click();
    EXPECT_TRUE(ui.pushButton_undo->isEnabled());
    EXPECT_FALSE(ui.pushButton_redo->isEnabled());
    EXPECT_TRUE(ui.pushButton_undo->toolTip().contains("Undo: Erase LUT"))
        << ui.pushButton_undo->toolTip().toStdString();

    ui.pushButton_undo->click();
    EXPECT_TRUE(ui.pushButton_redo->isEnabled());
    EXPECT_TRUE(ui.pushButton_redo->toolTip().contains("Redo: Erase LUT"));
    EXPECT_TRUE(ui.pushButton_undo->toolTip().contains("Undo: Load LUT"));
    // A new change ends what could be redone.
    ui.radioButton2->click();
    ui.pushButton_erase->click();
    EXPECT_FALSE(ui.pushButton_redo->isEnabled());
}

// The title names the file the table last came from or went to, and marks
// changes since then; before any file the program's name carries the mark.
TEST_F(WindowHistory, TitleNamesTheFileAndMarksChanges)
{
    EXPECT_EQ(window.windowTitle(), "LumeyeGUI");
    startEditing();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("start.lut — LumeyeGUI"));
    ui.eraseLut->click();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("start.lut* — LumeyeGUI"));
    saveLut(path("red-ball.lut"));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("red-ball.lut — LumeyeGUI"));
    ui.pushButton_undo->click();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("red-ball.lut* — LumeyeGUI"));
    ui.pushButton_redo->click();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("red-ball.lut — LumeyeGUI"));

    LumeyeGUI fresh;  // a pick in the 3-D view, before any file
    fresh.ui.lutView->addColor(qRed(cellColor(3, 3, 3)), qGreen(cellColor(3, 3, 3)), qBlue(cellColor(3, 3, 3)), 4,
                               false);
    EXPECT_EQ(fresh.windowTitle(), "LumeyeGUI*");
}

// Closing over unsaved changes asks: Save saves (to the table's own file
// without a dialog, else to a file chosen) and closes only when the table
// was saved; Discard closes; Cancel stays.
struct CloseCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool fromFile;         // the table was loaded from start.lut
    const char* fileName;  // for the save dialog; null cancels it
    bool closes;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

struct CloseQuestion : WindowHistory, ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestion, AnswerDecides)
{
    const CloseCase& c = GetParam();
    window.show();
    if (c.fromFile) {
        startEditing();
        ui.radioButton3->click();
        ui.pushButton_erase->click();
    } else {
        loadFrame(halvesFrame());
        ui.radioButton3->click();
        clickImage(QPointF(40, 60));
    }
    const Table edited = tableOf(window);
    ASSERT_TRUE(window.history->unsaved());

    DialogAnswer answer(c.fileName ? path(c.fileName) : QString(), QString(), c.answer);
    EXPECT_EQ(window.close(), c.closes);
    ASSERT_EQ(answer.questions.size(), 1);
    EXPECT_TRUE(answer.questions[0].contains("changed since it was last saved")) << answer.questions[0].toStdString();
    EXPECT_EQ(window.isVisible(), !c.closes);
    if (c.fileName) {
        EXPECT_EQ(readFile(path(c.fileName)), bytesOf(edited));
    }
    if (c.fromFile) {
        EXPECT_EQ(readFile(path("start.lut")) == bytesOf(edited), c.answer == QMessageBox::Save);
    }
    EXPECT_EQ(tableOf(window), edited);
}

const CloseCase CLOSE_CASES[] = {
    {"SaveToAFile", QMessageBox::Save, false, "kept.lut", true},
    {"SaveButCancelTheFileDialog", QMessageBox::Save, false, nullptr, false},
    {"SaveToTheTablesOwnFile", QMessageBox::Save, true, nullptr, true},
    {"Discard", QMessageBox::Discard, true, nullptr, true},
    {"Cancel", QMessageBox::Cancel, true, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(EachAnswer, CloseQuestion, ::testing::ValuesIn(CLOSE_CASES),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Nothing to lose, nothing asked: a fresh window, a loaded table, a saved
// one, and edits undone back to the saved table.
TEST_F(WindowHistory, ClosesWithoutAskingWhenNothingIsUnsaved)
{
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"fresh window", [] {}},
        {"loaded table", [this] { startEditing(); }},
        {"saved after an edit",
         [this] {
             ui.eraseLut->click();
             saveLut(path("saved.lut"));
         }},
        {"edit undone",
         [this] {
             ui.radioButton1->click();
             clickImage(QPointF(40, 60));
             ui.pushButton_undo->click();
         }},
    };
    for (const Step& step : steps) {
        step.act();
        window.show();
        DialogAnswer answer(QString(), QString(), QMessageBox::Cancel);
        EXPECT_TRUE(window.close()) << step.name;
        EXPECT_TRUE(answer.questions.isEmpty()) << step.name;
    }
}

}  // namespace
