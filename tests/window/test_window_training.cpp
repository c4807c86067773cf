// Training a colour on the emulator's scene through the real widgets: a
// rectangle dragged with Alt over the camera image or the overlay adds the
// cells of all its pixels to the class as one undo step (the plain drag,
// which teaches the object, has tests of its own), Shift-drag takes them
// out, a short drag stays a click; the coverage beside each class button;
// the read-out line under the status line.
#include "camsim_scene.h"
#include "mouse_events.h"
#include "tablehistory.h"
#include "window_files.h"
#include "windowmenubar.h"

#include <QApplication>
#include <QTest>

#include <set>

namespace {
const uint32_t SCENE_SEED = 1;

QByteArray sceneFrame()
{
    QByteArray frame(FRAME_SIZE, '\0');
    camsim_render_scene(0, SCENE_SEED, reinterpret_cast<uint8_t*>(frame.data()));
    return frame;
}

// The orange ball's bounding box in camera pixels.
QRect orangeBall()
{
    const SceneObject ball = camsim_scene_objects(0, SCENE_SEED)[0];
    return QRect(ball.left, ball.top, ball.width, ball.height);
}

struct WindowTraining : WindowWithFiles {
    QUndoStack* steps = window.history->stack();

    void SetUp() override
    {
        loadFrame(sceneFrame());
        ASSERT_EQ(ui.status->text(), "Image Loaded Successfully");
        ui.radioButton2->click();
    }

    // The screen point at the centre of a camera pixel, at the view's zoom
    // and the display's scale.
    static QPointF onScreen(const PixelImageView* view, QPoint pixel) { return view->pixelCentre(pixel); }
    static void mouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons held,
                      Qt::KeyboardModifiers keys)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        sendMouseEvent(view, type, at, button, held, keys);
    }
    // Press on one corner, move through the middle to the other, release.
    void drag(PixelImageView* view, const QRect& pixels, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF from = onScreen(view, pixels.topLeft());
        const QPointF to = onScreen(view, pixels.bottomRight());
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
        mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, keys);
        mouse(view, QEvent::MouseMove, to, Qt::LeftButton, keys);
        mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
    }
    std::set<int> cellsOf(const QRect& pixels) const
    {
        std::set<int> cells;
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                cells.insert(ui.lutView->frameCellAt(QPoint(x, y)));
        return cells;
    }
    // A frame pixel whose cell is none of these.
    QPoint pixelOutside(const std::set<int>& cells) const
    {
        for (int x = 0; x < FRAME_WIDTH; ++x)
            for (int y = 0; y < FRAME_HEIGHT; ++y)
                if (!cells.count(ui.lutView->frameCellAt(QPoint(x, y))))
                    return QPoint(x, y);
        ADD_FAILURE() << "every pixel's cell is among them";
        return QPoint();
    }
    QString readOut() const { return window.findChild<QLabel*>("readOut")->text(); }
};

struct DragCase {
    const char* name;
    PixelImageView* (*view)(Ui::LumeyeGUIClass& ui);
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

struct DragOnView : WindowTraining, ::testing::WithParamInterface<DragCase> {
    PixelImageView* view() { return GetParam().view(ui); }
};

// With Alt, every pixel of the rectangle ends in the class, cell for cell
// as the drag always did; nothing else changes, and it is one step, named
// after it, that Ctrl+Z takes back whole.
TEST_P(DragOnView, AltDragAddsEveryPixelOfTheRectangleAsOneStep)
{
    const QRect ball = orangeBall();
    const std::set<int> cells = cellsOf(ball);
    ASSERT_GT(cells.size(), 1u) << "the ball and the wall around it should differ";
    const Table before = tableOf(window);
    const int stepsBefore = steps->count();

    drag(view(), ball, Qt::AltModifier);

    const Table after = tableOf(window);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        EXPECT_EQ(after[size_t(cell)], cells.count(cell) ? 2 : before[size_t(cell)]) << "cell " << cell;
    ASSERT_EQ(steps->count(), stepsBefore + 1);
    EXPECT_EQ(steps->text(steps->count() - 1), QString("Add %1 pixels to Color 2").arg(ball.width() * ball.height()));

    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tableOf(window), before);
}

// Shift-drag over part of the ball takes out of the class the cells of
// those pixels that were in it, and only those; other classes keep theirs.
TEST_P(DragOnView, ShiftDragRemovesTheCellsFromTheClass)
{
    const QRect ball = orangeBall();
    drag(view(), ball, Qt::AltModifier);
    // A cell of the frame outside the ball's, held by another class.
    const int otherCell = ui.lutView->frameCellAt(pixelOutside(cellsOf(ball)));
    window.ui.lutView->lutData()[otherCell] = 5;
    const Table added = tableOf(window);

    const QRect middle = ball.adjusted(3, 3, -3, -3);
    const std::set<int> removed = cellsOf(middle);
    int pixelsInClass = 0;
    for (int x = middle.left(); x <= middle.right(); ++x)
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            pixelsInClass += added[size_t(ui.lutView->frameCellAt(QPoint(x, y)))] == 2;
    drag(view(), middle, Qt::ShiftModifier);

    const Table after = tableOf(window);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        const int expected = removed.count(cell) && added[size_t(cell)] == 2 ? 0 : added[size_t(cell)];
        EXPECT_EQ(after[size_t(cell)], expected) << "cell " << cell;
    }
    EXPECT_EQ(steps->text(steps->count() - 1), QString("Remove %1 pixels from Color 2").arg(pixelsInClass));
}

const DragCase DRAG_CASES[] = {
    {"CameraImage", [](Ui::LumeyeGUIClass& ui) -> PixelImageView* { return ui.originalImage; }},
    {"Overlay", [](Ui::LumeyeGUIClass& ui) { return ui.overlayImage; }},
};

INSTANTIATE_TEST_SUITE_P(EachImage, DragOnView, ::testing::ValuesIn(DRAG_CASES),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// A press that moves less than the drag distance is today's click: the one
// cell under the release, named as a pick.
TEST_F(WindowTraining, ShortDragOnTheCameraImageIsAClick)
{
    const QPoint centre = orangeBall().center();
    const QPointF at = onScreen(ui.originalImage, centre);
    const QPointF nearby = at + QPointF(PixelImageView::DRAG_DISTANCE - 1, 0);
    mouse(ui.originalImage, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    mouse(ui.originalImage, QEvent::MouseMove, nearby, Qt::LeftButton, Qt::NoModifier);
    mouse(ui.originalImage, QEvent::MouseButtonRelease, nearby, Qt::NoButton, Qt::NoModifier);

    const Table after = tableOf(window);
    EXPECT_EQ(std::count(after.begin(), after.end(), 2), 1);
    EXPECT_EQ(steps->text(steps->count() - 1), "Pick");
}

// The text beside each class button: its table cells and the share of the
// frame's pixels whose cell holds it, counted here from the frame and the
// table, after an edit and after a new frame.
TEST_F(WindowTraining, CoverageBesideEachClassFollowsEditsAndFrames)
{
    const auto expectCoverage = [this](const char* when) {
        const unsigned char* lut = ui.lutView->lutData();
        int pixelsOf[256] = {};
        for (int x = 0; x < FRAME_WIDTH; ++x)
            for (int y = 0; y < FRAME_HEIGHT; ++y)
                ++pixelsOf[lut[ui.lutView->frameCellAt(QPoint(x, y))]];
        for (int k = 0; k < 8; ++k) {
            const int cells = static_cast<int>(std::count(lut, lut + LUT_SIZE, k));
            const int pixels = pixelsOf[k];
            const double percent = 100.0 * pixels / FRAME_SIZE;
            const QString share = pixels > 0 && percent < 0.05 ? QString("< 0.1 %")
                                                               : QString::number(percent, 'f', 1) + " %";
            const QString expected =
                QString("%1 %2 \u00B7 ").arg(cells).arg(cells == 1 ? "cell" : "cells") + share;
            EXPECT_EQ(window.findChild<QLabel*>(QString("classCount%1").arg(k))->text(), expected)
                << when << ", class " << k;
        }
    };
    expectCoverage("fresh");
    drag(ui.originalImage, orangeBall());
    expectCoverage("after the drag");

    QByteArray other = sceneFrame();
    std::fill(other.begin(), other.begin() + FRAME_SIZE / 2, char(0x37));
    loadFrame(other);
    expectCoverage("after another frame");
    ui.pushButton_undo->click();
    expectCoverage("after undo");
}

// Over the camera images: where, the colour, the cell and the class, in the
// line under the status line; the status line keeps its colour read-out.
// Over the 3-D view: the cell, its pixels and its class. Leaving clears it.
TEST_F(WindowTraining, ReadOutsTellWhatIsUnderTheMouse)
{
    const QRect ball = orangeBall();
    drag(ui.originalImage, ball);
    const QPoint centre = ball.center();
    const int cell = ui.lutView->frameCellAt(centre);
    const QString where = QString("x %1, y %2").arg(centre.x()).arg(centre.y());
    const QString components = QString("Y %1, Cr %2, Cb %3").arg(cell >> 8).arg((cell >> 4) & 15).arg(cell & 15);

    for (PixelImageView* view : {static_cast<PixelImageView*>(ui.originalImage), ui.overlayImage}) {
        ui.status->setText("before");
        mouse(view, QEvent::MouseMove, onScreen(view, centre), Qt::NoButton, Qt::NoModifier);
        EXPECT_TRUE(readOut().startsWith(where)) << readOut().toStdString();
        EXPECT_TRUE(readOut().contains(components)) << readOut().toStdString();
        EXPECT_TRUE(readOut().endsWith("Color 2")) << readOut().toStdString();
        if (view == ui.originalImage) {
            EXPECT_TRUE(ui.status->text().startsWith("RBG (")) << ui.status->text().toStdString();
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        EXPECT_EQ(readOut(), "");
    }

    // A pixel of no cell of the ball's rectangle is in no class.
    mouse(ui.originalImage, QEvent::MouseMove, onScreen(ui.originalImage, pixelOutside(cellsOf(ball))),
          Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(readOut().endsWith("no class")) << readOut().toStdString();

    // The 3-D view: find a point over a cell and move there.
    const QSize size = ui.lutView->size();
    for (int y = 0; y < size.height(); y += 2)
        for (int x = 0; x < size.width(); x += 2) {
            const int under = ui.lutView->cellAt(QPoint(x, y));
            if (under < 0 || ui.lutView->cellPixelCount(under) < 2)
                continue;
            mouse(ui.lutView, QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoModifier);
            const QString expected =
                QString("Y %1, Cr %2, Cb %3 \u00B7 %4 pixels")
                    .arg(under >> 8).arg((under >> 4) & 15).arg(under & 15).arg(ui.lutView->cellPixelCount(under));
            EXPECT_TRUE(readOut().startsWith(expected)) << readOut().toStdString();
            return;
        }
    ADD_FAILURE() << "no cell with pixels drawn in the 3-D view";
}

// The line under the status line follows the table and the picture at
// once: an undo, a redo and a new picture change it with the mouse still.
TEST_F(WindowTraining, ReadOutFollowsEditsAndPicturesWithoutAMove)
{
    const QRect ball = orangeBall();
    const QPoint centre = ball.center();
    mouse(ui.overlayImage, QEvent::MouseMove, onScreen(ui.overlayImage, centre), Qt::NoButton, Qt::NoModifier);
    ASSERT_TRUE(readOut().endsWith("no class")) << readOut().toStdString();

    drag(ui.originalImage, ball);  // ends over the ball's corner, not its centre
    mouse(ui.overlayImage, QEvent::MouseMove, onScreen(ui.overlayImage, centre), Qt::NoButton, Qt::NoModifier);
    ASSERT_TRUE(readOut().endsWith("Color 2")) << readOut().toStdString();
    ui.pushButton_undo->click();
    EXPECT_TRUE(readOut().endsWith("no class")) << readOut().toStdString();
    ui.pushButton_redo->click();
    EXPECT_TRUE(readOut().endsWith("Color 2")) << readOut().toStdString();
    ui.radioButton3->click();
    ui.pushButton_erase->click();  // Color 3 has no cells: nothing changes
    EXPECT_TRUE(readOut().endsWith("Color 2")) << readOut().toStdString();
    ui.radioButton2->click();
    ui.pushButton_erase->click();
    EXPECT_TRUE(readOut().endsWith("no class")) << readOut().toStdString();

    // Another picture: the same pixel now shows another colour.
    const QString before = readOut();
    QByteArray plain(FRAME_SIZE, char(0x37));
    loadFrame(plain);
    EXPECT_NE(readOut(), before);
    const int cell = ui.lutView->frameCellAt(centre);
    EXPECT_TRUE(readOut().contains(QString("Y %1, Cr %2, Cb %3").arg(cell >> 8).arg((cell >> 4) & 15).arg(cell & 15)))
        << readOut().toStdString();
}

// Over the 3-D view the read-out's pixel count follows a new picture.
TEST_F(WindowTraining, CellReadOutFollowsPictures)
{
    const QSize size = ui.lutView->size();
    for (int y = 0; y < size.height(); y += 2)
        for (int x = 0; x < size.width(); x += 2) {
            const int under = ui.lutView->cellAt(QPoint(x, y));
            if (under < 0 || ui.lutView->cellPixelCount(under) < 2)
                continue;
            mouse(ui.lutView, QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoModifier);
            const int counted = ui.lutView->cellPixelCount(under);
            ASSERT_TRUE(readOut().contains(QString(" %1 pixels ").arg(counted))) << readOut().toStdString();

            // Every pixel in one cell: this one holds none or all of them.
            loadFrame(QByteArray(FRAME_SIZE, char(0x37)));
            const int now = ui.lutView->cellPixelCount(under);
            ASSERT_NE(now, counted);
            EXPECT_TRUE(readOut().contains(QString(" %1 pixels ").arg(now))) << readOut().toStdString();
            return;
        }
    ADD_FAILURE() << "no cell with pixels drawn in the 3-D view";
}

// Undo and redo say in the status line which step they took back or
// brought back.
TEST_F(WindowTraining, UndoAndRedoNameTheStep)
{
    const QRect ball = orangeBall();
    drag(ui.originalImage, ball, Qt::AltModifier);
    const QString step = QString("Add %1 pixels to Color 2").arg(ball.width() * ball.height());
    // The first line; a second says the class took in much of the wall.
    ASSERT_EQ(ui.status->text().section('\n', 0, 0), step);
    ui.eraseLut->click();
    EXPECT_EQ(ui.status->text(), QString("Erase LUT: %1 cells changed").arg(cellsOf(ball).size()));

    ui.pushButton_undo->click();
    EXPECT_EQ(ui.status->text(), "Undone: Erase LUT");
    ui.pushButton_undo->click();
    EXPECT_EQ(ui.status->text(), "Undone: " + step);
    ui.pushButton_redo->click();
    EXPECT_EQ(ui.status->text(), "Redone: " + step);
    window.menuBar->commands.redo->trigger();
    EXPECT_EQ(ui.status->text(), "Redone: Erase LUT");
}

// At first the background is the class being edited, and shows so. A drag,
// a click or a command that changes no cell says so and leaves no step to
// undo; the same with a change does change and makes its step.
struct NoChangeCase {
    const char* name;
    void (*act)(WindowTraining& t);
    const char* status;  // as an argument of %1: the pixels of the ball
};

void PrintTo(const NoChangeCase& c, std::ostream* out) { *out << c.name; }

struct UnchangedEdit : WindowTraining, ::testing::WithParamInterface<NoChangeCase> {
    void SetUp() override
    {
        loadFrame(sceneFrame());
        ASSERT_EQ(ui.status->text(), "Image Loaded Successfully");
    }
};

TEST_P(UnchangedEdit, SaysSoAndMakesNoStep)
{
    ASSERT_EQ(ui.buttonGroup->checkedButton(), ui.radioButton0);
    const Table before = tableOf(window);
    const int stepsBefore = steps->count();
    ui.status->setText("before");

    GetParam().act(*this);

    EXPECT_EQ(tableOf(window), before);
    EXPECT_EQ(steps->count(), stepsBefore);
    const QRect ball = orangeBall();
    QString expected = QString::fromLatin1(GetParam().status);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(ball.width() * ball.height());
    EXPECT_EQ(ui.status->text(), expected);
}

const NoChangeCase NO_CHANGE_CASES[] = {
    {"DragWithBackground", [](WindowTraining& t) { t.drag(t.ui.originalImage, orangeBall()); },
     "No change: the %1 pixels are Background already"},
    {"DragOnOverlayWithBackground", [](WindowTraining& t) { t.drag(t.ui.overlayImage, orangeBall()); },
     "No change: the %1 pixels are Background already"},
    {"ShiftDragFromEmptyClass",
     [](WindowTraining& t) {
         t.ui.radioButton3->click();
         t.drag(t.ui.originalImage, orangeBall(), Qt::ShiftModifier);
     },
     "No change: none of the %1 pixels is Color 3"},
    {"ClickWithBackground",
     [](WindowTraining& t) {
         const QPointF at = WindowTraining::onScreen(t.ui.originalImage, orangeBall().center());
         WindowTraining::mouse(t.ui.originalImage, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
         WindowTraining::mouse(t.ui.originalImage, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
     },
     "Pick: no cell changed"},
    {"EraseLutOfEmptyTable", [](WindowTraining& t) { t.ui.eraseLut->click(); }, "Erase LUT: no cell changed"},
    {"EraseEmptyColor",
     [](WindowTraining& t) {
         t.ui.radioButton4->click();
         t.ui.pushButton_erase->click();
     },
     "Erase Color: no cell changed"},
    {"ExchangeWithBackground",
     [](WindowTraining& t) {
         t.ui.colorCombo->setCurrentIndex(3);
         t.ui.pushButton_exchange->click();
     },
     "Exchange Color: no cell changed (Background takes part in no exchange)"},
    {"ExchangeEmptyClasses",
     [](WindowTraining& t) {
         t.ui.radioButton1->click();
         t.ui.colorCombo->setCurrentIndex(3);
         t.ui.pushButton_exchange->click();
     },
     "Exchange Color: no cell changed"},
};

INSTANTIATE_TEST_SUITE_P(EachEdit, UnchangedEdit, ::testing::ValuesIn(NO_CHANGE_CASES),
                         [](const ::testing::TestParamInfo<NoChangeCase>& info) { return std::string(info.param.name); });

// The same edits with something to change: they change it, make one step
// and say how much they changed.
TEST_F(WindowTraining, EditsThatChangeSaySo)
{
    const QPointF at = onScreen(ui.originalImage, orangeBall().center());
    mouse(ui.originalImage, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    mouse(ui.originalImage, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(ui.status->text(), "Pick: 1 cell changed");
    EXPECT_EQ(steps->count(), 1);
    mouse(ui.originalImage, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    mouse(ui.originalImage, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(ui.status->text(), "Pick: no cell changed");
    EXPECT_EQ(steps->count(), 1);

    ui.colorCombo->setCurrentIndex(5);
    ui.pushButton_exchange->click();
    EXPECT_EQ(ui.status->text(), "Exchange Color: 1 cell changed");
    EXPECT_EQ(steps->count(), 2);
}

// However long the read-out, the window asks for no more room.
TEST_F(WindowTraining, ReadOutNeverWidensTheWindow)
{
    window.show();
    const QSize least = window.minimumSizeHint();
    window.findChild<QLabel*>("readOut")->setText(QString(500, 'W'));
    EXPECT_EQ(window.minimumSizeHint(), least);
}
}  // namespace
