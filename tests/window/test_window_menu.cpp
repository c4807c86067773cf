// The window's menu bar and what comes with it, through the real window:
// the entries with their standard keys, each doing what its button does;
// the class keys; Save LUT to the table's own file and Save LUT As…;
// File › Recent; files dropped on the window; Fit at 1600 x 1000; the wheel
// over the settings.
#include "recenttables.h"
#include "tablehistory.h"
#include "window_files.h"
#include "windowmenubar.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

Table patternTable(int seed)
{
    Table table(LUT_SIZE);
    for (int i = 0; i < LUT_SIZE; ++i)
        table[size_t(i)] = static_cast<unsigned char>((i * 3 + seed) % 8);
    return table;
}

struct WindowMenu : WindowWithFiles {
    WindowMenuBar::Commands& commands = window.menuBar->commands;

    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    }
    // Sends a drag of the files to the window and drops them; true when
    // the window took the drag.
    bool drop(const QStringList& fileNames)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : fileNames)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropped);
        return true;
    }
};

TEST_F(WindowMenu, TheWindowCarriesTheBarOnItsLayout)
{
    EXPECT_EQ(window.layout()->menuBar(), window.menuBar);
    QStringList titles;
    for (QAction* menu : window.menuBar->actions())
        titles << menu->text().remove('&');
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Camera", "Help"}));
}

// A standard key, or (UnknownKey) a fixed one; made when the test runs,
// since the standard keys come from the platform.
struct KeyCase {
    const char* name;
    QAction* WindowMenuBar::Commands::*action;
    QKeySequence::StandardKey standard;
    QKeySequence fixed;
    QKeySequence key() const { return standard != QKeySequence::UnknownKey ? QKeySequence(standard) : fixed; }
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

struct MenuKey : WindowMenu, ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKey, EntryHasTheStandardKey)
{
    const KeyCase& c = GetParam();
    ASSERT_FALSE(c.key().isEmpty());
    EXPECT_TRUE((commands.*c.action)->shortcuts().contains(c.key())) << c.key().toString().toStdString();
}

const KeyCase KEY_CASES[] = {
    {"LoadLutOpen", &WindowMenuBar::Commands::loadLut, QKeySequence::Open, {}},
    {"SaveLutSave", &WindowMenuBar::Commands::saveLut, QKeySequence::Save, {}},
    {"SaveLutAsCtrlShiftS", &WindowMenuBar::Commands::saveLutAs, QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"QuitCtrlQ", &WindowMenuBar::Commands::quit, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_Q},
    {"UndoUndo", &WindowMenuBar::Commands::undo, QKeySequence::Undo, {}},
    {"RedoCtrlShiftZ", &WindowMenuBar::Commands::redo, QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {"RedoCtrlY", &WindowMenuBar::Commands::redo, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_Y},
    {"SampleImageF5", &WindowMenuBar::Commands::sampleImage, QKeySequence::UnknownKey, Qt::Key_F5},
    {"ShortcutsHelpContents", &WindowMenuBar::Commands::keyboardShortcuts, QKeySequence::HelpContents, {}},
};

INSTANTIATE_TEST_SUITE_P(EachKey, MenuKey, ::testing::ValuesIn(KEY_CASES),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Each entry that stands for a button is on exactly when the button is and
// choosing it clicks the button, so its slot runs with its checks.
TEST_F(WindowMenu, EntriesFollowAndClickTheirButtons)
{
    loadFrame(QByteArray(FRAME_SIZE, '\x48'));  // Save Image needs a frame
    const std::pair<QAction*, QAbstractButton*> pairs[] = {
        {commands.loadLut, ui.pushButton_load},       {commands.saveLut, ui.pushButton_save},
        {commands.loadImage, ui.pushButton_loadImage}, {commands.saveImage, ui.pushButton_saveImage},
        {commands.eraseColor, ui.pushButton_erase},   {commands.eraseLut, ui.eraseLut},
        {commands.connect, ui.pushButton_connect},    {commands.sampleImage, ui.pushButton_sample},
        {commands.stream, ui.pushButton_stream},      {commands.flashLut, ui.WriteLUT},
        {commands.readLut, ui.readLUT},               {commands.lockColours, ui.lockColours},
        {commands.loadCameraSettings, ui.loadCameraSettings},
        {commands.saveCameraSettings, ui.saveCameraSettings},
    };
    for (const auto& pair : pairs) {
        QAction* action = pair.first;
        QAbstractButton* button = pair.second;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(action->isEnabled(), button->isEnabled());
        if (!button->isEnabled())
            continue;
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        DialogAnswer cancel{QString()};  // the file entries open their dialogs
        action->trigger();
        EXPECT_EQ(clicks.count(), 1);
    }
    // Off with their buttons before a connection.
    EXPECT_FALSE(commands.flashLut->isEnabled());
    EXPECT_FALSE(commands.sampleImage->isEnabled());
    EXPECT_FALSE(commands.lockColours->isEnabled());
    EXPECT_FALSE(commands.saveCameraSettings->isEnabled());
}

// Erase LUT from the menu erases, Undo and Redo from the menu (and their
// keys, with no other shortcut left to make them ambiguous) follow the
// history and name the step.
TEST_F(WindowMenu, EditEntriesActOnTheTable)
{
    loadTable(patternTable(1));
    const Table loaded = tableOf(window);
    commands.eraseLut->trigger();
    EXPECT_EQ(tableOf(window), Table(LUT_SIZE, 0));
    EXPECT_TRUE(commands.undo->text().contains("Erase LUT")) << commands.undo->text().toStdString();
    EXPECT_FALSE(commands.redo->isEnabled());

    activate();
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tableOf(window), loaded);
    EXPECT_TRUE(commands.redo->isEnabled());
    commands.redo->trigger();
    EXPECT_EQ(tableOf(window), Table(LUT_SIZE, 0));
    commands.undo->trigger();
    EXPECT_EQ(tableOf(window), loaded);
}

// Keys 1 to 8 choose Background and Color 1 to Color 7, except in a text
// field, which takes the digit.
TEST_F(WindowMenu, NumberKeysChooseTheClass)
{
    activate();
    for (int key = 1; key <= 8; ++key) {
        QTest::keyClick(ui.lutView, Qt::Key(Qt::Key_0 + key));
        EXPECT_EQ(ui.lutView->currentClass, key - 1) << "key " << key;
        EXPECT_TRUE(ui.buttonGroup->button(key - 1)->isChecked()) << "key " << key;
    }
    ui.tabWidget->setCurrentIndex(1);
    ui.groupBoxDirectRegAccess->setEnabled(true);
    ui.regAddr->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui.regAddr->hasFocus(); }, 10000));
    QTest::keyClick(ui.regAddr, Qt::Key_3);
    EXPECT_EQ(ui.lutView->currentClass, 7);
}

// Quit closes the window, asking about unsaved changes as closing does.
TEST_F(WindowMenu, QuitClosesAndAsksAboutChanges)
{
    loadTable(patternTable(2));
    ui.eraseLut->click();
    activate();
    {
        DialogAnswer cancel(QString(), QString(), QMessageBox::Cancel);
        commands.quit->trigger();
        EXPECT_EQ(cancel.questions.size(), 1);
    }
    EXPECT_TRUE(window.isVisible());
    DialogAnswer discard(QString(), QString(), QMessageBox::Discard);
    commands.quit->trigger();
    EXPECT_FALSE(window.isVisible());
}

// Ctrl+S after a load writes the loaded file with no dialog; Save LUT As…
// always asks and the table then belongs to the new file.
TEST_F(WindowMenu, SaveWritesTheTablesOwnFileAndSaveAsAsks)
{
    loadTable(patternTable(3));
    ui.radioButton4->click();
    ui.pushButton_erase->click();
    const Table edited = tableOf(window);
    activate();
    {
        DialogAnswer watch(path("never.lut"));
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(watch.startFolder, QString()) << "a file dialog opened";
    }
    EXPECT_EQ(readFile(path("start.lut")), bytesOf(edited));
    EXPECT_FALSE(QFile::exists(path("never.lut")));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("start.lut \u2014 LumeyeGUI"));

    ui.eraseLut->click();
    {
        DialogAnswer answer(path("other.lut"));
        commands.saveLutAs->trigger();
        EXPECT_FALSE(answer.startFolder.isEmpty());
    }
    EXPECT_EQ(readFile(path("other.lut")), QByteArray(LUT_SIZE, '\0'));
    EXPECT_EQ(readFile(path("start.lut")), bytesOf(edited));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("other.lut \u2014 LumeyeGUI"));
    ui.pushButton_undo->click();
    ui.pushButton_save->click();  // the button saves as the entry does
    EXPECT_EQ(readFile(path("other.lut")), bytesOf(edited));
}

// Before any file, Save asks.
TEST_F(WindowMenu, SaveWithoutAFileAsks)
{
    ui.eraseLut->click();
    DialogAnswer answer(path("first.lut"));
    commands.saveLut->trigger();
    EXPECT_FALSE(answer.startFolder.isEmpty());
    EXPECT_EQ(readFile(path("first.lut")), QByteArray(LUT_SIZE, '\0'));
}

// File › Recent: every load and save puts the file first; choosing one
// loads it; a file gone is taken off with a message.
TEST_F(WindowMenu, RecentTablesFollowLoadsAndSaves)
{
    writeFile(path("a.lut"), bytesOf(patternTable(4)));
    loadLut(path("a.lut"));
    saveLut(path("b.lut"));
    EXPECT_EQ(window.recent->files(), (QStringList{path("b.lut"), path("a.lut")}));
    QStringList entries;
    for (QAction* entry : window.menuBar->recentTables->actions())
        entries << entry->text();
    EXPECT_TRUE(entries.join('|').contains("b.lut")) << entries.join('|').toStdString();

    ui.eraseLut->click();
    window.recent->choose(path("a.lut"));
    EXPECT_EQ(tableOf(window), patternTable(4));
    EXPECT_EQ(window.recent->files().first(), path("a.lut"));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("a.lut \u2014 LumeyeGUI"));

    QFile::remove(path("b.lut"));
    window.recent->choose(path("b.lut"));
    EXPECT_EQ(window.recent->files(), QStringList{path("a.lut")});
    EXPECT_TRUE(ui.status->text().contains("b.lut")) << ui.status->text().toStdString();
    EXPECT_EQ(tableOf(window), patternTable(4));
}

// A dropped table is loaded as one undo step and listed under Recent.
TEST_F(WindowMenu, DroppedTableLoadsAsOneStep)
{
    writeFile(path("dropped.lut"), bytesOf(patternTable(5)));
    const int steps = window.history->stack()->count();
    ASSERT_TRUE(drop({path("dropped.lut")}));
    EXPECT_EQ(tableOf(window), patternTable(5));
    EXPECT_EQ(window.history->stack()->count(), steps + 1);
    EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("dropped.lut \u2014 LumeyeGUI"));
    EXPECT_EQ(window.recent->files(), QStringList{path("dropped.lut")});
    ui.pushButton_undo->click();
    EXPECT_EQ(tableOf(window), Table(LUT_SIZE, 0));
}

TEST_F(WindowMenu, DroppedFrameIsShown)
{
    QByteArray frame(FRAME_SIZE, '\0');
    for (int i = 0; i < FRAME_SIZE; ++i)
        frame[i] = char(i * 13 % 256);
    writeFile(path("dropped.raw"), frame);
    ASSERT_TRUE(drop({path("dropped.raw")}));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ui.lutView->frameData()), FRAME_SIZE), frame);
    EXPECT_FALSE(shownPicture(ui.originalImage).isNull());
    EXPECT_TRUE(ui.pushButton_saveImage->isEnabled());
}

// Anything else is refused with a status text; table, frame and history
// stay as they were.
struct RefusedDrop {
    const char* name;
    const char* fileName;
    int size;  // bytes written; -1 writes no file
    int files;
};

void PrintTo(const RefusedDrop& c, std::ostream* out) { *out << c.name; }

struct DropRefused : WindowMenu, ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(DropRefused, ChangesNothing)
{
    const RefusedDrop& c = GetParam();
    loadTable(patternTable(6));
    const Table before = tableOf(window);
    const int steps = window.history->stack()->count();
    const QString title = window.windowTitle();
    if (c.size >= 0)
        writeFile(path(c.fileName), QByteArray(c.size, '\x02'));
    QStringList names;
    for (int i = 0; i < c.files; ++i)
        names << path(c.fileName);
    ui.status->setText("before");

    if (drop(names)) {
        EXPECT_NE(ui.status->text(), "before");
        EXPECT_FALSE(ui.status->text().isEmpty());
    }
    EXPECT_EQ(tableOf(window), before);
    EXPECT_EQ(window.history->stack()->count(), steps);
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ui.lutView->frameData()), FRAME_SIZE),
              QByteArray(FRAME_SIZE, '\0'));
}

const RefusedDrop REFUSED_DROPS[] = {
    {"TableOneByteShort", "short.lut", LUT_SIZE - 1, 1},
    {"TableOneByteLong", "long.lut", LUT_SIZE + 1, 1},
    {"FrameOfTableSize", "small.raw", LUT_SIZE, 1},
    {"OtherExtension", "table.txt", LUT_SIZE, 1},
    {"MissingFile", "gone.lut", -1, 1},
    {"TwoFiles", "one.lut", LUT_SIZE, 2},
};

INSTANTIATE_TEST_SUITE_P(EachDrop, DropRefused, ::testing::ValuesIn(REFUSED_DROPS),
                         [](const ::testing::TestParamInfo<RefusedDrop>& info) { return std::string(info.param.name); });

// A dropped file is only read: the window takes it as a copy whatever the
// source proposes (with Shift held it proposes a move, which a file manager
// would carry out by deleting the file). A refused file is not taken, and
// a source that offers no copy is not taken at all.
TEST_F(WindowMenu, DropsAreTakenAsCopies)
{
    writeFile(path("good.lut"), bytesOf(patternTable(7)));
    writeFile(path("short.lut"), QByteArray(LUT_SIZE - 1, '\x01'));
    struct Case {
        const char* file;
        Qt::DropActions offered;
        bool taken;
    };
    const Case cases[] = {
        {"good.lut", Qt::CopyAction | Qt::MoveAction, true},
        {"short.lut", Qt::CopyAction | Qt::MoveAction, false},
        {"good.lut", Qt::MoveAction, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.offered & Qt::CopyAction ? " copy or move" : " move only"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(c.file))});
        const bool copyOffered = c.offered & Qt::CopyAction;
        QDragEnterEvent enter(QPoint(20, 20), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), copyOffered);
        if (copyOffered) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
        QDragMoveEvent move(QPoint(30, 30), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_EQ(move.isAccepted(), copyOffered);
        if (copyOffered) {
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        }
        QDropEvent dropped(QPointF(30, 30), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&window, &dropped);
        EXPECT_EQ(dropped.isAccepted(), c.taken);
        if (c.taken) {
            EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
        }
    }
    EXPECT_EQ(tableOf(window), patternTable(7));
}

// At 1600 x 1000 Fit gives the camera image and the overlay at least twice
// their size, with the class buttons, their coverage and the region table
// (room for eight rows) in view; the result image is never larger than
// they are. In the desktop's usual 9 point font: the offscreen platform's
// own default is 12 points.
TEST_F(WindowMenu, FitAtSixteenHundredByThousand)
{
    struct DesktopFont {
        QFont before = QApplication::font();
        DesktopFont() { QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9)); }
        ~DesktopFont() { QApplication::setFont(before); }
    } desktopFont;
    LumeyeGUI desktop;
    Ui::LumeyeGUIClass& dui = desktop.ui;
    ASSERT_EQ(dui.zoomCombo->currentIndex(), 0);
    dui.tabWidget->setCurrentIndex(0);
    desktop.resize(1600, 1000);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dui.overlayImage->zoom() >= 2; }, 10000));
    EXPECT_EQ(dui.originalImage->zoom(), dui.overlayImage->zoom());
    EXPECT_GE(dui.resultImage->zoom(), 1);
    EXPECT_LE(dui.resultImage->zoom(), dui.overlayImage->zoom());
    EXPECT_GE(dui.overlayImage->width(), 2 * FRAME_WIDTH);
    const int rowHeight = dui.regionTable->verticalHeader()->defaultSectionSize();
    EXPECT_GE(dui.regionTable->viewport()->height(), 8 * rowHeight);
    // In view without scrolling: nothing scrolls sideways, and what the
    // user trains with lies within the part shown.
    EXPECT_FALSE(dui.windowArea->horizontalScrollBar()->isVisible());
    const QRect shown(QPoint(0, 0), dui.windowArea->viewport()->size());
    QList<QWidget*> inView = {dui.overlayImage, dui.originalImage, dui.regionTable};
    for (int k = 0; k < 8; ++k)
        inView << dui.buttonGroup->button(k) << desktop.findChild<QWidget*>(QStringLiteral("classCount%1").arg(k));
    for (QWidget* widget : inView) {
        ASSERT_NE(widget, nullptr);
        const QRect at(widget->mapTo(dui.windowArea->viewport(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(shown.contains(at)) << widget->objectName().toStdString();
    }
}

// The wheel over a spin box without the focus leaves its value alone.
TEST_F(WindowMenu, WheelChangesOnlyAFocusedSpinBox)
{
    ui.groupBoxDirectRegAccess->setEnabled(true);
    ui.regAddr->setValue(5);
    const auto turn = [this] {
        QWheelEvent wheel(QPointF(5, 5), ui.regAddr->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ui.regAddr, &wheel);
    };
    turn();
    EXPECT_EQ(ui.regAddr->value(), 5);
}
}  // namespace
