// The window's colour table commands: class choice, erase and exchange,
// picks and the colour read-out over the camera image, and LUT files.
#include "bus_hal_exit.h"
#include "dialog_answer.h"
#include "lumeyegui.h"
#include "lutcolor.h"
#include "mouse_events.h"
#include "tablehistory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
// Windows has no read permission (Qt maps it to the read-only attribute).
bool permissionsDoNotStopReading()
{
#ifdef _WIN32
    return true;
#else
    // The effective user id decides file access, and root passes the permission bits, so a file
    // without them still opens for root.
    return geteuid() == 0;
#endif
}

// Converts the levels of a cell, 0..15 each, to an opaque colour. Level 8 stands for 128, so (8,
// 8, 8) gives (128, 128, 128).
QRgb cellRgb(int y, int cr, int cb)
{
    unsigned char r, g, b;
    yCrCbToRgb(y, cr, cb, &r, &g, &b);
    return qRgb(r, g, b);
}

struct WindowLutEdit : ::testing::Test {
    LumeyeGUI window;
    Ui::LumeyeGUIClass& ui = window.ui;
    unsigned char* lut = ui.lutView->lutData();

    // A captured frame of uniform cell (y, c, c), shown as after a capture.
    void capture(int y, int c)
    {
        std::memset(ui.lutView->frameData(), y * 16 + c, 19200);
        ui.lutView->renderLut();
        QImage image(160, 120, QImage::Format_ARGB32);
        ui.lutView->renderFrame(image);
        ui.originalImage->setPixmap(QPixmap::fromImage(image));
        window.updateLutImage();
    }
    void mouseOnImage(QEvent::Type type, QPointF pos)
    {
        sendMouseEvent(ui.originalImage, type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoButton);
    }
    bool overlayShown() const { return !ui.overlayImage->pixmap(Qt::ReturnByValue).isNull(); }
    QRgb overlayPixel(int x, int y) const { return ui.overlayImage->pixmap(Qt::ReturnByValue).toImage().pixel(x, y); }
    int count(int value) const { return static_cast<int>(std::count(lut, lut + LUT_SIZE, value)); }
};
}  // namespace

TEST_F(WindowLutEdit, EraseColourWithBackgroundStillRefreshesBothViews)
{
    // Background is the class selected at the start, so the erase leaves this cell alone: 4096 - 1
    // = 4095 zeros remain.
    lut[100] = 2;
    ui.pushButton_erase->click();
    EXPECT_EQ(count(0), 4095);
    EXPECT_TRUE(overlayShown());
    EXPECT_NE(ui.lutView->viewPixmap().toImage().pixel(0, 0), 0xFF808080);
}

TEST_F(WindowLutEdit, EraseButtonsClearClassAndTable)
{
    lut[1] = 2;
    lut[2] = 3;
    ui.radioButton2->click();
    ui.pushButton_erase->click();
    EXPECT_EQ(lut[1], 0);
    EXPECT_EQ(lut[2], 3);
    ui.eraseLut->click();
    EXPECT_EQ(count(0), 4096);
}

TEST_F(WindowLutEdit, ExchangeWithBackgroundOnEitherSideDoesNothing)
{
    struct Case {
        QRadioButton* selected;
        int comboIndex;
    };
    lut[5] = 4;
    // Class 0 is tried first as the selected class, then as the combo's. Both passes share one
    // window, so the second also relies on the first having left cell 5 at 4 and the overlay
    // undrawn.
    for (const Case c : {Case{ui.radioButton0, 4}, Case{ui.radioButton4, 0}}) {
        c.selected->click();
        ui.colorCombo->setCurrentIndex(c.comboIndex);
        ui.pushButton_exchange->click();
        EXPECT_EQ(lut[5], 4);
        EXPECT_FALSE(overlayShown());
    }
}

TEST_F(WindowLutEdit, ExchangeSwapsSelectedClassWithComboClass)
{
    // Cells of both classes are needed to tell a swap from two replacements in a row: 4 to 6 and
    // then 6 to 4 would leave both cells at 4. Cell 7 is the bystander.
    lut[5] = 4;
    lut[6] = 6;
    lut[7] = 1;
    ui.radioButton4->click();
    ui.colorCombo->setCurrentIndex(6);
    ui.pushButton_exchange->click();
    EXPECT_EQ(lut[5], 6);
    EXPECT_EQ(lut[6], 4);
    EXPECT_EQ(lut[7], 1);
    EXPECT_TRUE(overlayShown());
}

TEST_F(WindowLutEdit, InterpolateBoxSwitchesTheViewOnly)
{
    ui.checkBox_interpolate->click();
    EXPECT_TRUE(ui.lutView->interpolate);
    ui.checkBox_interpolate->click();
    EXPECT_FALSE(ui.lutView->interpolate);
}

TEST_F(WindowLutEdit, ImagePickSetsOneCellEvenWithInterpolate)
{
    capture(10, 4);
    // A second cell of the picked class, away from (10, 4, 4), gives interpolation something to
    // fill between. A count of 2 after the pick shows that it filled nothing in the table.
    lut[lutIndex(3, 3, 3)] = 6;
    ui.radioButton6->click();
    ui.checkBox_interpolate->click();
    mouseOnImage(QEvent::MouseButtonRelease, QPointF(40.4, 60.5));
    EXPECT_EQ(lut[lutIndex(10, 4, 4)], 6);
    EXPECT_EQ(count(6), 2);
    // The overlay follows: the picked pixels now show the class colour.
    EXPECT_EQ(overlayPixel(80, 80), 0xFF0000FF);
}

TEST_F(WindowLutEdit, ImagePickWithBackgroundErasesThatCell)
{
    capture(10, 4);
    lut[lutIndex(10, 4, 4)] = 3;
    // The neighbour one level away shows that the pick clears a single cell, not the class or a
    // surrounding block.
    lut[lutIndex(10, 4, 5)] = 3;
    mouseOnImage(QEvent::MouseButtonRelease, QPointF(5, 5));
    EXPECT_EQ(lut[lutIndex(10, 4, 4)], 0);
    EXPECT_EQ(lut[lutIndex(10, 4, 5)], 3);
}

TEST_F(WindowLutEdit, ReadOutShowsColourUnderTheMouse)
{
    capture(8, 8);
    mouseOnImage(QEvent::MouseMove, QPointF(20, 30));
    EXPECT_EQ(ui.status->text(), "RBG (128,128,128) -> YCrCb (128,128,128)");

    capture(7, 3);
    const QRgb color = cellRgb(7, 3, 3);
    // These are values on the 0..255 scale, not cell levels. The expected text takes the cell to
    // RGB and back, because the read-out reports the YCrCb of the shown colour and rounding can
    // move it off the cell's own values.
    int y, cr, cb;
    rgbToYCrCb(qRed(color), qGreen(color), qBlue(color), &y, &cr, &cb);
    // Positions round to the nearest pixel, so (159.4, 119.4) is still the last one, (159, 119).
    mouseOnImage(QEvent::MouseMove, QPointF(159.4, 119.4));
    EXPECT_EQ(ui.status->text(), QString::asprintf("RBG (%d,%d,%d) -> YCrCb (%d,%d,%d)", qRed(color),
                                                   qGreen(color), qBlue(color), y, cr, cb));
}

TEST_F(WindowLutEdit, ReadOutIgnoresPointsOffTheImage)
{
    mouseOnImage(QEvent::MouseMove, QPointF(20, 30));  // nothing captured yet
    EXPECT_EQ(ui.status->text(), "Status:");
    mouseOnImage(QEvent::MouseButtonRelease, QPointF(20, 30));
    EXPECT_EQ(count(0), 4096);

    capture(8, 8);
    mouseOnImage(QEvent::MouseMove, QPointF(20, 30));
    const QString readOut = ui.status->text();
    // With class 1 selected a pick that slipped through would write a 1, and the count of zeros
    // would drop below 4096.
    ui.radioButton1->click();
    // The near misses round just off the image: 159.5 to column 160, 119.5 to row 120 and -0.6 to
    // column -1.
    for (const QPointF outside : {QPointF(159.5, 10), QPointF(170, 10), QPointF(10, 119.5), QPointF(-0.6, 10)}) {
        mouseOnImage(QEvent::MouseMove, outside);
        mouseOnImage(QEvent::MouseButtonRelease, outside);
    }
    EXPECT_EQ(ui.status->text(), readOut);
    EXPECT_EQ(count(0), 4096);
}

struct WindowLutFiles : WindowLutEdit {
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Each returns the folder the file dialog started in.
    QString save(const QString& answer)
    {
        // The answer must be in place before the command runs, since the command opens its dialog
        // and waits for it. An empty answer cancels the dialog.
        DialogAnswer dialog(answer);
        window.saveLutAsClicked();
        return dialog.startFolder;
    }
    QString load(const QString& answer)
    {
        DialogAnswer dialog(answer);
        window.loadLutClicked();
        return dialog.startFolder;
    }
    // Fatal assertions need a function returning void, and a failure here leaves this helper but
    // not the calling test. The file is closed on return, so the bytes can be read back by then.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened gives the same empty array as an empty file, so comparing it
    // with a table's bytes fails in either case.
    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void fillPattern()
    {
        // The i / 256 term shifts each block of 256 by one, as 7 * 256 is a multiple of 8 and the
        // blocks would otherwise be equal: cell 0 gets 0, cell 1 gets 7, cell 256 gets 1. Blocks
        // in the wrong order therefore show.
        for (int i = 0; i < LUT_SIZE; ++i)
            lut[i] = static_cast<unsigned char>((i * 7 + i / 256) % 8);
        lut[4095] = 200;
    }
};

// Values 8..255 belong to no class but are kept as they are (the camera
// and older files may hold them); the status says how many there are.
TEST_F(WindowLutFiles, SaveAndLoadGiveTheSameTable)
{
    fillPattern();
    // 8 and 255 are the two ends of the range without a class. With the 200 that fillPattern puts
    // in the last cell they make the three cells the status counts.
    lut[17] = 8;
    lut[2000] = 255;
    unsigned char saved[LUT_SIZE];
    std::memcpy(saved, lut, LUT_SIZE);
    save(path("table.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Saved Successfully");
    const QByteArray bytes = readFile(path("table.lut"));
    // The size is asserted first because the memcmp below would read past a shorter array.
    ASSERT_EQ(bytes.size(), LUT_SIZE);
    EXPECT_EQ(std::memcmp(bytes.constData(), saved, LUT_SIZE), 0);

    std::memset(lut, 1, LUT_SIZE);
    load(path("table.lut"));
    EXPECT_EQ(ui.status->text(),
              "LUT Loaded Successfully; 3 cells hold values of 8..255 (no colour class), kept as they are");
    EXPECT_EQ(std::memcmp(lut, saved, LUT_SIZE), 0);

    // This leaves cell 17 as the one value outside the classes, which brings out the singular
    // wording.
    lut[2000] = 0;
    lut[4095] = 0;
    save(path("one.lut"));
    load(path("one.lut"));
    EXPECT_EQ(ui.status->text(),
              "LUT Loaded Successfully; 1 cell holds a value of 8..255 (no colour class), kept as it is");
    writeFile(path("classes.lut"), QByteArray(LUT_SIZE, '\x07'));
    load(path("classes.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully");
}

TEST_F(WindowLutFiles, SaveReplacesAnExistingFileWhole)
{
    // Longer than a table, so a save that wrote over the start without cutting the file would
    // leave 9000 - 4096 = 4904 old bytes behind.
    writeFile(path("old.lut"), QByteArray(9000, 'x'));
    save(path("old.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Saved Successfully");
    EXPECT_EQ(readFile(path("old.lut")), QByteArray(LUT_SIZE, '\0'));
}

struct WrongLut {
    // Also becomes the end of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    int size;  // -1: made by the case's own steps
    const char* reason;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of WrongLut. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const WrongLut& c, std::ostream* out) { *out << c.name; }

struct WrongLutLoad : WindowLutFiles, ::testing::WithParamInterface<WrongLut> {};

// A file that is no table is refused with its name and the reason, and the
// table, its history, the title and the remembered folder stay exactly as
// they were.
TEST_P(WrongLutLoad, IsRefusedAndChangesNothing)
{
    const WrongLut& c = GetParam();
    QDir(folder.path()).mkdir("other");
    writeFile(path("start.lut"), QByteArray(LUT_SIZE, '\x02'));
    load(path("start.lut"));
    ui.eraseLut->click();  // one edit after the load: the title is marked
    // Without the mark the later title check would prove less: a refused load that wrongly counted
    // as a fresh table would drop the star.
    ASSERT_TRUE(window.windowTitle().startsWith("start.lut*"));
    fillPattern();
    const std::vector<unsigned char> before(lut, lut + LUT_SIZE);
    // Count and index are both kept, since a new step changes the count while an undo moves only
    // the index.
    const int steps = window.history->stack()->count();
    const int index = window.history->stack()->index();
    const QString title = window.windowTitle();
    const QVariant folderBefore = QSettings().value(LumeyeGUI::LUT_LOAD_FOLDER);

    // The file lies in another folder than start.lut, so remembering its folder by mistake would
    // change the setting.
    const QString name = path("other/ball.lut");
    if (c.size >= 0) {
        QByteArray bytes(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(i * 37 % 256);  // photo-like: every byte value
        writeFile(name, bytes);
    } else {
        if (permissionsDoNotStopReading())
            GTEST_SKIP() << "root, and every user on Windows, reads a file without read permission";
        // The size is right for a table, so the missing permission is the one reason left to
        // refuse it.
        writeFile(name, QByteArray(LUT_SIZE, '\x01'));
        ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::Permissions()));
    }
    load(name);
    EXPECT_EQ(ui.status->text(), QString("Error Loading LUT: ball.lut ") + c.reason);
    EXPECT_EQ(std::vector<unsigned char>(lut, lut + LUT_SIZE), before);
    EXPECT_EQ(window.history->stack()->count(), steps);
    EXPECT_EQ(window.history->stack()->index(), index);
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_EQ(QSettings().value(LumeyeGUI::LUT_LOAD_FOLDER), folderBefore);
}

const WrongLut WRONG_LUTS[] = {
    {"Empty", 0, "has 0 bytes, a table has 4,096"},
    {"OneByteShort", LUT_SIZE - 1, "has 4,095 bytes, a table has 4,096"},
    {"OneByteLong", LUT_SIZE + 1, "has 4,097 bytes, a table has 4,096"},
    {"Photo", 5000, "has 5,000 bytes, a table has 4,096"},
    {"Unreadable", -1, "cannot be opened: Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Files, WrongLutLoad, ::testing::ValuesIn(WRONG_LUTS),
                         [](const ::testing::TestParamInfo<WrongLut>& info) { return std::string(info.param.name); });

TEST_F(WindowLutFiles, ReadOnlyFileLoads)
{
    writeFile(path("ro.lut"), QByteArray(LUT_SIZE, '\x04'));
    // Without write permission the load succeeds only if it opens the file for reading alone.
    QFile::setPermissions(path("ro.lut"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    load(path("ro.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully");
    EXPECT_EQ(count(4), LUT_SIZE);
}

// Nothing failed: the status keeps its text, the table and files stay.
TEST_F(WindowLutFiles, CancelledDialogsSayNothing)
{
    fillPattern();
    unsigned char before[LUT_SIZE];
    std::memcpy(before, lut, LUT_SIZE);
    const int steps = window.history->stack()->count();
    // A marker text, so that any message from a cancelled dialog would show.
    ui.status->setText("before");
    save(QString());
    EXPECT_EQ(ui.status->text(), "before");
    load(QString());
    EXPECT_EQ(ui.status->text(), "before");
    EXPECT_EQ(std::memcmp(lut, before, LUT_SIZE), 0);
    EXPECT_EQ(window.history->stack()->count(), steps);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// A name without an extension gets ".lut"; the name with it is asked
// about before it replaces a file there. Another extension is kept.
TEST_F(WindowLutFiles, SaveAddsTheExtension)
{
    fillPattern();
    save(path("ball"));
    EXPECT_EQ(ui.status->text(), "LUT Saved Successfully");
    EXPECT_FALSE(QFile::exists(path("ball")));
    EXPECT_EQ(readFile(path("ball.lut")), QByteArray(reinterpret_cast<const char*>(lut), LUT_SIZE));
    EXPECT_EQ(window.windowTitle(), QString("ball.lut \u2014 LumeyeGUI"));

    const QByteArray first = readFile(path("ball.lut"));
    // The table now differs from the file, so the bytes on disk tell whether the answer No or Yes
    // was followed.
    std::memset(lut, 6, LUT_SIZE);
    ui.status->setText("before");
    {
        DialogAnswer keep(path("ball"), QString(), QMessageBox::No);
        window.saveLutAsClicked();
        EXPECT_EQ(keep.questions, QStringList{"ball.lut already exists.\nDo you want to replace it?"});
    }
    EXPECT_EQ(ui.status->text(), "before");
    EXPECT_EQ(readFile(path("ball.lut")), first);
    {
        DialogAnswer replace(path("ball"), QString(), QMessageBox::Yes);
        window.saveLutAsClicked();
        EXPECT_EQ(replace.questions.size(), 1);
    }
    EXPECT_EQ(readFile(path("ball.lut")), QByteArray(LUT_SIZE, '\x06'));

    save(path("table.bin"));
    EXPECT_EQ(readFile(path("table.bin")).size(), LUT_SIZE);
    EXPECT_FALSE(QFile::exists(path("table.bin.lut")));
}

TEST_F(WindowLutFiles, SaveIntoAMissingFolderFails)
{
    save(path("missing/table.lut"));
    EXPECT_TRUE(ui.status->text().startsWith("Error Saving LUT: table.lut cannot be written: "))
        << ui.status->text().toStdString();
    EXPECT_FALSE(QFile::exists(path("missing/table.lut")));
}

// A file size limit is a POSIX resource limit (not on Windows).
#ifndef _WIN32
// The disk takes only part of the table (here: a file size limit). The save
// must say so, and the good table file that was there must survive whole.
TEST_F(WindowLutFiles, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const QByteArray good(LUT_SIZE, '\x06');
    writeFile(path("good.lut"), good);
    fillPattern();

    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The signal handling of LumeyeGUI's main, under which a write past the
    // limit fails instead of ending the program.
    bus_hal_release_on_exit();
    rlimit limited = before;
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    save(path("good.lut"));
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_TRUE(ui.status->text().startsWith("Error Saving LUT: good.lut cannot be written: "))
        << ui.status->text().toStdString();
    EXPECT_EQ(readFile(path("good.lut")), good);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"good.lut"});
}
#endif

// The dialogs start in the folder of the last table saved or loaded, also
// in the next run; "." until then and after a failed save.
TEST_F(WindowLutFiles, DialogsStartInTheLastFolders)
{
    QDir(folder.path()).mkdir("saved");
    QDir(folder.path()).mkdir("loaded");
    const QString here = QDir::current().absolutePath();
    EXPECT_EQ(save(path("saved/table.lut")), here);
    // The dialog opens where the last save went. This save fails, so its folder is not remembered,
    // as the second window shows below.
    EXPECT_EQ(save(path("missing/table.lut")), path("saved"));
    writeFile(path("loaded/other.lut"), QByteArray(LUT_SIZE, '\x01'));
    // Loading keeps a folder of its own: despite the save before, its first dialog still starts in
    // the current folder.
    EXPECT_EQ(load(path("loaded/other.lut")), here);

    // A second window stands in for the next run and has to get both folders from the stored
    // settings.
    LumeyeGUI next;
    {
        DialogAnswer dialog{QString()};
        next.saveLutAsClicked();
        EXPECT_EQ(dialog.startFolder, path("saved"));
    }
    {
        DialogAnswer dialog{QString()};
        next.loadLutClicked();
        EXPECT_EQ(dialog.startFolder, path("loaded"));
    }
}
