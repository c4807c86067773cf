// The installed LumeyeGUI.exe under Wine, as a Windows user meets it: started
// through its Start-menu entry on Qt's windows platform, on a 1280 x 800
// screen, against the camera emulator on COM3. Run by
// scripts/wine-install-check.sh after it has installed the installer into
// a fresh prefix; skipped without the variables the script sets:
//   WINEPREFIX                 the prefix the installer installed into
//   LUMEYE_WINE_SHORTCUT       the Start-menu entry (a Windows path)
//   LUMEYE_WINE_DRIVER         windriver.exe (a Linux path), which acts as
//                              the user: keys, clicks, file dialogs
//   LUMEYE_WINE_MEASURE        window_measure.exe beside a copy of the
//                              installed DLLs: the same window's first start,
//                              measured from inside
//   LUMEYE_WINE_FILES          the folder the window should save into
//                              (Linux path)
//   LUMEYE_WINE_SHOTS          where the screenshots go
// and DISPLAY, the virtual screen. The tests run in order on one window:
// first its first start, then the user's steps. Each step is checked
// through the emulator (what reached the camera) or the file's bytes; the
// window's title (it names the table's file and marks a change) tells when
// a step is done.
#include "camsim.h"
#include "ptyport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Upper bounds for a loaded machine; every wait ends as soon as its
// condition holds.
const int WINDOW_SECONDS = 120;  // a first start under Wine
const int STEP_SECONDS = 30;
const int STEP_MS = STEP_SECONDS * 1000;
const int FLASH_MS = 120000;     // 64 blocks of 32 words, each answered
const int POLL_MS = 50;
const int SETTLED_MS = 300;          // a screenshot waits for the screen to stay the same this long
const int SETTLE_LIMIT_MS = 10000;

const QString MAIN_TITLE = QStringLiteral("LumeyeGUI");
const QString TABLE_NAME = QStringLiteral("wine-table");  // typed without .lut

QString env(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

bool waitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return condition();
        QThread::msleep(POLL_MS);
    }
    return true;
}

struct WineRun {
    int exitCode = -1;
    QString output;
};

WineRun wine(const QStringList& arguments, int limitMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("wine"), arguments);
    WineRun run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(10000);
        run.output = QStringLiteral("(did not end in %1 s) ").arg(limitMs / 1000);
    } else {
        run.exitCode = process.exitCode();
    }
    run.output += QString::fromUtf8(process.readAll()).remove('\r');
    return run;
}

// windriver.exe with a command; its own waits end before ours.
WineRun driver(const QStringList& arguments, int seconds = STEP_SECONDS)
{
    QStringList all{env("LUMEYE_WINE_DRIVER"), arguments.value(0), QString::number(seconds)};
    all += arguments.mid(1);
    return wine(all, (seconds + 60) * 1000);
}

// "key value" lines, as windriver and the measuring run print them.
using Report = std::multimap<QString, QString>;

Report parse(const QString& output)
{
    Report report;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts))
        report.emplace(line.section(' ', 0, 0), line.section(' ', 1));
    return report;
}

QString first(const Report& report, const QString& key)
{
    const auto it = report.find(key);
    return it == report.end() ? QString() : it->second;
}

// "x y w h" or "x,y wxh".
QRect rectOf(const QString& text)
{
    const QStringList n = QString(text).replace(',', ' ').replace('x', ' ').split(' ', Qt::SkipEmptyParts);
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray tableBytes(const CamBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// A table of every class, in cells no training would give.
CamBytes patternTable()
{
    CamBytes table(4096);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>((i * 5 + i / 64) % 8);
    return table;
}

class InstalledWindow : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        for (const char* name : {"WINEPREFIX", "LUMEYE_WINE_SHORTCUT", "LUMEYE_WINE_DRIVER", "LUMEYE_WINE_MEASURE",
                                 "LUMEYE_WINE_FILES", "LUMEYE_WINE_SHOTS", "DISPLAY"})
            if (env(name).isEmpty()) {
                gSkip = QStringLiteral("%1 is not set: scripts/wine-install-check.sh runs this").arg(name);
                return;
            }
        QDir().mkpath(env("LUMEYE_WINE_SHOTS"));

        // The camera on COM3 of the prefix, at the pace of the line.
        gPort = std::make_unique<PtyPort>(3);
        CamSimOptions options;
        options.paceBaud = -1;
        gCamera = std::make_unique<CamSim>(options);
        if (!gPort->ok() || !gCamera->start(gPort->masterFd())) {
            gSkip = QStringLiteral("the camera emulator did not start");
            return;
        }
        const QString com3 = QDir(env("WINEPREFIX")).filePath(QStringLiteral("dosdevices/com3"));
        QFile::remove(com3);
        QFile::link(QString::fromStdString(gPort->slavePath()), com3);

        // The same window's first start, measured from inside, before the
        // installed one starts (its settings are kept apart).
        const WineRun measured = wine({QDir(env("LUMEYE_WINE_MEASURE")).filePath(QStringLiteral("window_measure.exe")),
                                   QStringLiteral("--measure")},
                                  WINDOW_SECONDS * 1000);
        gMeasure = parse(measured.output);
        gMeasureOutput = measured.output;

        // As the Start-menu entry starts it: through the shortcut, in the
        // folder the shortcut names.
        const WineRun started = wine({QStringLiteral("start"), env("LUMEYE_WINE_SHORTCUT")}, WINDOW_SECONDS * 1000);
        const WineRun shown = driver({QStringLiteral("window"), MAIN_TITLE}, WINDOW_SECONDS);
        gShown = parse(shown.output);
        gShownOutput = started.output + shown.output;
    }

    static void TearDownTestSuite()
    {
        if (gCamera) {
            // Quit: a table just flashed is not unsaved, so nothing asks.
            driver({QStringLiteral("keys"), MAIN_TITLE, QStringLiteral("ctrl+q")});
            driver({QStringLiteral("gone"), MAIN_TITLE});
            gCamera->stop();
        }
        gCamera.reset();
        gPort.reset();
    }

protected:
    void SetUp() override
    {
        if (!gSkip.isEmpty())
            GTEST_SKIP() << gSkip.toStdString();
    }

    // The whole screen, as the user sees it.
    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    static void shoot(const char* name, const QImage& picture = screen())
    {
        picture.save(QDir(env("LUMEYE_WINE_SHOTS")).filePath(QString::fromLatin1(name) + ".png"));
    }
    // Once the screen has stayed the same for a moment (the last step
    // drawn), or after SETTLE_LIMIT_MS.
    static void shootSettled(const char* name)
    {
        QImage last = screen();
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QThread::msleep(SETTLED_MS);
            const QImage now = screen();
            if (now == last || clock.elapsed() > SETTLE_LIMIT_MS) {
                shoot(name, now);
                return;
            }
            last = now;
        }
    }
    // A window that has drawn its controls shows text, frames and images:
    // many colours. One just mapped is a plain area on the plain desktop.
    static bool drawn(const QImage& picture)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height() && colours.size() < 16; y += 4)
            for (int x = 0; x < picture.width() && colours.size() < 16; x += 4)
                colours.insert(picture.pixel(x, y));
        return colours.size() >= 16;
    }

    // Clicks the middle of a control, where the measuring run found it.
    static void clickOn(const char* control)
    {
        QRect place;
        for (auto [it, end] = gMeasure.equal_range(QStringLiteral("place")); it != end; ++it)
            if (it->second.section(' ', 0, 0) == QLatin1String(control))
                place = rectOf(it->second.section(' ', 1));
        ASSERT_TRUE(place.isValid()) << "the measuring run did not place " << control;
        const WineRun run = driver({QStringLiteral("click"), MAIN_TITLE, QString::number(place.center().x()),
                                QString::number(place.center().y())});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    static void press(const QStringList& keys)
    {
        const WineRun run = driver(QStringList{QStringLiteral("keys"), MAIN_TITLE} + keys);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    // Opens a menu by its key and takes an entry by its letter, once the
    // menu shows.
    static void chooseFromMenu(const char* menuKey, const char* entryKey)
    {
        press({QString::fromLatin1(menuKey)});
        const WineRun opened = driver({QStringLiteral("popup"), MAIN_TITLE});
        ASSERT_EQ(opened.exitCode, 0) << "the menu did not open: " << opened.output.toStdString();
        press({QString::fromLatin1(entryKey)});
    }

    static QString mainTitle()
    {
        return first(parse(driver({QStringLiteral("window"), MAIN_TITLE}).output), QStringLiteral("title"));
    }

    static bool cameraSentAtLeast(size_t bytes) { return gCamera->bytesOut().size() >= bytes; }

    static inline QString gSkip;
    static inline std::unique_ptr<PtyPort> gPort;
    static inline std::unique_ptr<CamSim> gCamera;
    static inline Report gMeasure, gShown;
    static inline QString gMeasureOutput, gShownOutput;
};

// Inside the 1280 x 800 screen, maximised, no scroll bars, every training
// control in view and none cut, rows as tall as the font needs.
TEST_F(InstalledWindow, FirstStartFitsTheScreenWithRowsOfOrdinaryHeight)
{
    SCOPED_TRACE(("the installed window:\n" + gShownOutput + "the measuring run:\n" + gMeasureOutput).toStdString());
    QImage firstStart;
    EXPECT_TRUE(waitUntil([&] { return drawn(firstStart = screen()); }, WINDOW_SECONDS * 1000))
        << "the window drew nothing";
    shoot("first-start", firstStart);
    const QRect screen(QPoint(0, 0), rectOf("0 0 " + first(gShown, "screen")).size());
    ASSERT_EQ(screen.size(), QSize(1280, 800)) << "the virtual screen";
    const QRect client = rectOf(first(gShown, "client"));
    EXPECT_EQ(first(gShown, "maximized"), "1");
    EXPECT_TRUE(screen.contains(client)) << "the window's client area lies outside the screen";
    EXPECT_TRUE(rectOf(first(gShown, "work")).contains(client)) << "the window lies outside the work area";

    // The measuring run is the same window at its first start: the same
    // client area, and from inside what the outside cannot see.
    EXPECT_EQ(rectOf(first(gMeasure, "client")), client);
    EXPECT_EQ(first(gMeasure, "scrolls"), "0 0") << "horizontal and vertical scroll bars";
    EXPECT_EQ(gMeasure.count("unseen"), 0u);
    EXPECT_EQ(gMeasure.count("cut"), 0u);
    EXPECT_EQ(first(gMeasure, "tab"), "0") << "the first start opens on the colour table";
    EXPECT_GE(first(gMeasure, "zoom").section(' ', 1, 1).toInt(), 2) << "the overlay's zoom";
    EXPECT_EQ(first(gMeasure, "dpi"), "96");
    // "MS Shell Dlg 2 11px height 13": a line no taller than half as much
    // again as the font's size (a font with a mathematical typeface's
    // metrics gave 46 for 11 px), and a button no taller than a line with
    // its frame.
    const QStringList font = first(gMeasure, "font").split(' ');
    ASSERT_GE(font.size(), 3);
    const int pixels = font[font.size() - 3].chopped(2).toInt();
    const int line = font.last().toInt();
    EXPECT_GT(pixels, 0);
    EXPECT_LE(line * 2, pixels * 3);
    const QStringList rows = first(gMeasure, "rows").split(' ');
    ASSERT_EQ(rows.size(), 6);
    EXPECT_LE(rows[1].toInt(), line + 12) << "a button";
    EXPECT_LE(rows[5].toInt(), line + 8) << "a row of the region table";
}

// Connect through the port list, capture, save a picture and the table
// through Windows' own save dialog into the folder it offers, load the
// table back, Flash LUT.
TEST_F(InstalledWindow, ConnectCaptureSaveLoadAndFlash)
{
    const CamBytes pattern = patternTable();
    gCamera->setLut(pattern);
    gCamera->clearWireLog();
    const QDir files(env("LUMEYE_WINE_FILES"));

    // The port list scans when opened and shows COM3; 3 is picked, then
    // Connect: the camera is asked who it is and answers.
    clickOn("comboBox_port");
    const WineRun opened = driver({QStringLiteral("popup"), MAIN_TITLE});
    ASSERT_EQ(opened.exitCode, 0) << "the port list did not open: " << opened.output.toStdString();
    shoot("port-list");
    press({QStringLiteral("3"), QStringLiteral("return")});
    clickOn("pushButton_connect");
    ASSERT_TRUE(waitUntil([] { return !gCamera->bytesIn().empty() && !gCamera->bytesOut().empty(); }, STEP_MS))
        << "nothing reached the camera on COM3";
    EXPECT_EQ(gCamera->bytesIn().front(), 0x78) << "the identification, led by the command byte";
    // The mouse moves off Connect, whose tooltip would cover the pictures:
    // a click on the status line does nothing.
    clickOn("status");

    // Sample Image (F5): a whole frame goes out. The window enables it once
    // it has the camera's answer, which the emulator cannot see, so a key
    // that came too early is pressed again, as a user would.
    bool captured = false;
    for (int attempt = 0; attempt < 3 && !captured; ++attempt) {
        const size_t before = gCamera->bytesOut().size();
        press({QStringLiteral("f5")});
        captured = waitUntil([&] { return cameraSentAtLeast(before + 19200); }, 10000);
    }
    ASSERT_TRUE(captured) << "no frame was captured";
    shootSettled("captured");

    // File > Save Image… (the first file dialog): a bare name lands in the
    // folder the dialog offers, as the camera's frame with .raw added.
    chooseFromMenu("alt+f", "v");
    const QString frameFile = files.filePath(QStringLiteral("wine-frame.raw"));
    WineRun answered = driver({QStringLiteral("file"), QStringLiteral("Save Image"), QStringLiteral("wine-frame")});
    ASSERT_EQ(answered.exitCode, 0) << answered.output.toStdString();
    ASSERT_TRUE(waitUntil([&] { return fileBytes(frameFile).size() == 19200; }, STEP_MS))
        << "no frame saved as " << frameFile.toStdString() << " (the folder the dialog offered)";
    EXPECT_EQ(fileBytes(frameFile), tableBytes(gCamera->lastFrame()));

    // Save LUT (Ctrl+S, as Save LUT to File) of the table at start: the
    // native dialog, a bare name, .lut added; the title names the file.
    const QString firstTable = files.filePath(QStringLiteral("wine-first.lut"));
    press({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitUntil([] { return driver({QStringLiteral("window"), QStringLiteral("Save LUT")}, 10).exitCode == 0; },
                          STEP_MS));
    shootSettled("save-dialog");
    answered = driver({QStringLiteral("file"), QStringLiteral("Save LUT"), QStringLiteral("wine-first")});
    ASSERT_EQ(answered.exitCode, 0) << answered.output.toStdString();
    ASSERT_TRUE(waitUntil([&] { return fileBytes(firstTable).size() == 4096; }, STEP_MS))
        << "no table saved as " << firstTable.toStdString();
    EXPECT_EQ(fileBytes(firstTable), QByteArray(4096, '\0')) << "the table at start is all background";
    ASSERT_TRUE(waitUntil([] { return mainTitle().startsWith("wine-first.lut "); }, STEP_MS))
        << mainTitle().toStdString();

    // Read LUT brings the camera's table into the window; the table has no
    // file then, so the title goes back to the program's name.
    chooseFromMenu("alt+c", "r");
    ASSERT_TRUE(waitUntil([] { return mainTitle() == MAIN_TITLE; }, STEP_MS))
        << "the camera's table was not read: " << mainTitle().toStdString();

    // Save LUT As (Ctrl+Shift+S): the file holds the camera's table.
    const QString saved = files.filePath(TABLE_NAME + ".lut");
    press({QStringLiteral("ctrl+shift+s")});
    answered = driver({QStringLiteral("file"), QStringLiteral("Save LUT"), TABLE_NAME});
    ASSERT_EQ(answered.exitCode, 0) << answered.output.toStdString();
    ASSERT_TRUE(waitUntil([&] { return fileBytes(saved).size() == 4096; }, STEP_MS))
        << "no table saved as " << saved.toStdString();
    EXPECT_EQ(fileBytes(saved), tableBytes(pattern));
    ASSERT_TRUE(waitUntil([] { return mainTitle().startsWith(TABLE_NAME + ".lut "); }, STEP_MS))
        << mainTitle().toStdString();

    // Erase LUT, and the camera holds nothing: only the loaded file can
    // bring the table back.
    chooseFromMenu("alt+e", "l");
    ASSERT_TRUE(waitUntil([] { return mainTitle().startsWith(TABLE_NAME + ".lut*"); }, STEP_MS))
        << mainTitle().toStdString();
    gCamera->setLut(CamBytes(4096, 0));

    // Load LUT (Ctrl+O, as Load LUT From File) through the native open
    // dialog.
    press({QStringLiteral("ctrl+o")});
    answered = driver({QStringLiteral("file"), QStringLiteral("Load LUT"), TABLE_NAME + ".lut"});
    ASSERT_EQ(answered.exitCode, 0) << answered.output.toStdString();
    ASSERT_TRUE(waitUntil([] { return mainTitle().startsWith(TABLE_NAME + ".lut "); }, STEP_MS))
        << "the table was not loaded: " << mainTitle().toStdString();

    // Flash LUT: the camera ends up holding the file's table.
    chooseFromMenu("alt+c", "f");
    ASSERT_TRUE(waitUntil([&] { return gCamera->lut() == pattern && !gCamera->inLutMode(); }, FLASH_MS))
        << "the camera does not hold the loaded table";
    shootSettled("flashed");
}

}  // namespace

int main(int argc, char** argv)
{
    // Screenshots of the virtual screen go through the X server's own
    // platform.
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
