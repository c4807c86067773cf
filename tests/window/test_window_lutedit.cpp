// The window's colour table commands: class choice, erase and exchange,
// picks and the colour read-out over the camera image, and LUT files.
#include "dialog_answer.h"
#include "lumeyegui.h"
#include "lutcolor.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {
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
        QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(ui.originalImage, &event);
    }
    bool overlayShown() const { return !ui.overlayImage->pixmap(Qt::ReturnByValue).isNull(); }
    QRgb overlayPixel(int x, int y) const { return ui.overlayImage->pixmap(Qt::ReturnByValue).toImage().pixel(x, y); }
    int count(int value) const { return static_cast<int>(std::count(lut, lut + LUT_SIZE, value)); }
};
}  // namespace

TEST_F(WindowLutEdit, EraseColourWithBackgroundStillRefreshesBothViews)
{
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
    int y, cr, cb;
    rgbToYCrCb(qRed(color), qGreen(color), qBlue(color), &y, &cr, &cb);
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
    ui.radioButton1->click();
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
        DialogAnswer dialog(answer);
        window.saveLutClicked();
        return dialog.startFolder;
    }
    QString load(const QString& answer)
    {
        DialogAnswer dialog(answer);
        window.loadLutClicked();
        return dialog.startFolder;
    }
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void fillPattern()
    {
        for (int i = 0; i < LUT_SIZE; ++i)
            lut[i] = static_cast<unsigned char>((i * 7 + i / 256) % 8);
        lut[4095] = 200;
    }
};

TEST_F(WindowLutFiles, SaveAndLoadGiveTheSameTable)
{
    fillPattern();
    unsigned char saved[LUT_SIZE];
    std::memcpy(saved, lut, LUT_SIZE);
    save(path("table.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Saved Successfully");
    const QByteArray bytes = readFile(path("table.lut"));
    ASSERT_EQ(bytes.size(), LUT_SIZE);
    EXPECT_EQ(std::memcmp(bytes.constData(), saved, LUT_SIZE), 0);

    std::memset(lut, 1, LUT_SIZE);
    load(path("table.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully");
    EXPECT_EQ(std::memcmp(lut, saved, LUT_SIZE), 0);
}

TEST_F(WindowLutFiles, SaveReplacesAnExistingFileWhole)
{
    writeFile(path("old.lut"), QByteArray(9000, 'x'));
    save(path("old.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Saved Successfully");
    EXPECT_EQ(readFile(path("old.lut")), QByteArray(LUT_SIZE, '\0'));
}

struct ShortFileCase {
    int size;
    const char* name;
};

// A short file replaces as many entries as it has bytes; the rest stay.
TEST_F(WindowLutFiles, ShortFilesReplaceOnlyTheirBytes)
{
    for (const ShortFileCase c : {ShortFileCase{10, "ten.lut"}, ShortFileCase{0, "empty.lut"}}) {
        std::memset(lut, 3, LUT_SIZE);
        writeFile(path(c.name), QByteArray(c.size, '\x05'));
        load(path(c.name));
        EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully") << c.name;
        EXPECT_EQ(count(5), c.size) << c.name;
        EXPECT_EQ(count(3), LUT_SIZE - c.size) << c.name;
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ(lut[i], 5) << c.name;
    }
}

TEST_F(WindowLutFiles, LongFileLoadsItsFirst4096Bytes)
{
    QByteArray bytes(LUT_SIZE, '\x02');
    bytes.append(100, '\x07');
    writeFile(path("long.lut"), bytes);
    load(path("long.lut"));
    EXPECT_EQ(count(2), LUT_SIZE);
}

TEST_F(WindowLutFiles, ReadOnlyFileLoads)
{
    writeFile(path("ro.lut"), QByteArray(LUT_SIZE, '\x04'));
    QFile::setPermissions(path("ro.lut"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    load(path("ro.lut"));
    EXPECT_EQ(ui.status->text(), "LUT Loaded Successfully");
    EXPECT_EQ(count(4), LUT_SIZE);
}

TEST_F(WindowLutFiles, CancelledDialogsReportTheirDirection)
{
    fillPattern();
    unsigned char before[LUT_SIZE];
    std::memcpy(before, lut, LUT_SIZE);
    save(QString());
    EXPECT_EQ(ui.status->text(), "Error Saving LUT");
    load(QString());
    EXPECT_EQ(ui.status->text(), "Error Loading LUT");
    EXPECT_EQ(std::memcmp(lut, before, LUT_SIZE), 0);
    // A failed load still redraws both views.
    EXPECT_TRUE(overlayShown());
    EXPECT_NE(ui.lutView->viewPixmap().toImage().pixel(0, 0), 0xFF808080);
}

TEST_F(WindowLutFiles, SaveIntoAMissingFolderFails)
{
    save(path("missing/table.lut"));
    EXPECT_EQ(ui.status->text(), "Error Saving LUT");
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
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    save(path("good.lut"));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ui.status->text(), "Error Saving LUT");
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
    EXPECT_EQ(save(path("missing/table.lut")), path("saved"));
    writeFile(path("loaded/other.lut"), QByteArray(LUT_SIZE, '\x01'));
    EXPECT_EQ(load(path("loaded/other.lut")), here);

    LumeyeGUI next;
    {
        DialogAnswer dialog{QString()};
        next.saveLutClicked();
        EXPECT_EQ(dialog.startFolder, path("saved"));
    }
    {
        DialogAnswer dialog{QString()};
        next.loadLutClicked();
        EXPECT_EQ(dialog.startFolder, path("loaded"));
    }
}
