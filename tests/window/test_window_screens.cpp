// The window's first start on real screens of several sizes: each case
// starts its own virtual X server (Xvfb) with one screen of that size and
// runs this program again inside it (`--measure`), as LumeyeGUI runs: Qt's
// xcb platform, no remembered state, the window shown as main shows it.
// That run reports the room it found, the zoom that Fit chose and what of
// the window lies where; the test holds it against what each size must
// give: the window within the screen's room, the picture the user trains on
// (the overlay) at its zoom, the class buttons with their coverage and the
// region table in view without scrolling, and no control cut off inside
// its group; also with a clip open, whose shares stand beside the classes.
#include "lumeyegui.h"
#include "private_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The waits below are upper bounds for a loaded machine; each ends as soon
// as what it waits for has happened.
const int SERVER_START_MS = 20000;
const int MEASURE_RUN_MS = 90000;
const int SETTLE_MS = 600;        // the layout counts as settled once unchanged this long
const int SETTLE_LIMIT_MS = 20000;

// ---- The measuring run, inside the virtual screen ----

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of the window the user sees: the scroll area's viewport, within
// the screen's room.
QRect seenPart(const LumeyeGUI& window)
{
    const QWidget* viewport = window.ui.windowArea->viewport();
    const QRect viewportInWindow = inWindow(viewport, &window);
    const QRect room = window.screen()->availableGeometry().translated(-window.geometry().topLeft());
    return viewportInWindow.intersected(room);
}

void report(const char* key, const QString& value)
{
    std::printf("%s %s\n", key, value.toUtf8().constData());
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A control is cut when it lies partly outside its group (or whatever
// holds it), or when it is smaller than it needs for its text.
QStringList cutControls(const LumeyeGUI& window)
{
    QStringList cut;
    for (const QWidget* widget : window.ui.windowContents->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window.ui.windowContents) || widget->objectName().startsWith("qt_") ||
            widget->objectName().isEmpty())
            continue;
        const QWidget* holder = widget->parentWidget();
        if (holder->objectName() == QLatin1String("qt_tabwidget_stackedwidget") ||
            qobject_cast<const QTabBar*>(holder) || qobject_cast<const QScrollBar*>(widget))
            continue;
        // Only what shows on the current page counts.
        if (!widget->isVisible())
            continue;
        const QRect room = qobject_cast<const QGroupBox*>(holder) ? holder->contentsRect() : holder->rect();
        if (!room.contains(widget->geometry()))
            cut << widget->objectName() + " outside " + holder->objectName() + " (" + rectText(widget->geometry()) +
                       " in " + rectText(room) + ")";
        if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            // Placed by hand in their group at the form's size: their text
            // must fit the room the style leaves it.
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect text = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const QSize needed(radio->fontMetrics().horizontalAdvance(radio->text()), radio->fontMetrics().height());
            if (text.width() < needed.width() || text.height() < needed.height())
                cut << widget->objectName() + " cuts its text (" + rectText(text) + ", needs " +
                           QString::number(needed.width()) + "x" + QString::number(needed.height()) + ")";
        } else if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)) {
            const QSize needed = widget->minimumSizeHint();
            if (widget->width() < needed.width() || widget->height() < needed.height())
                cut << widget->objectName() + " smaller than its text (" + rectText(widget->geometry()) + ", needs " +
                           QString::number(needed.width()) + "x" + QString::number(needed.height()) + ")";
        }
    }
    return cut;
}

// What must be seen without scrolling: the picture the user trains on, the
// class buttons with their coverage, the region table.
QStringList unseenControls(const LumeyeGUI& window, bool withClip)
{
    QList<const QWidget*> wanted = {window.ui.overlayImage, window.ui.regionTable};
    if (withClip)
        wanted << window.ui.clipSlider << window.ui.clipFrame;
    for (int k = 0; k < 8; ++k) {
        wanted << window.ui.buttonGroup->button(k);
        wanted << window.findChild<QWidget*>(QStringLiteral("classCount%1").arg(k));
        if (withClip) {
            wanted << window.findChild<QWidget*>(QStringLiteral("classClip%1").arg(k));
        }
    }
    const QRect seen = seenPart(window);
    QStringList unseen;
    for (const QWidget* widget : wanted) {
        if (!widget) {
            unseen << QStringLiteral("(missing)");
            continue;
        }
        QRect shown = inWindow(widget, &window);
        if (widget == window.ui.overlayImage)  // the picture itself, not the room around it
            shown.setSize(QSize(FRAME_WIDTH, FRAME_HEIGHT) * window.ui.overlayImage->zoom());
        if (!widget->isVisible() || !seen.contains(shown))
            unseen << widget->objectName() + " at " + rectText(shown) + ", seen " + rectText(seen);
    }
    return unseen;
}

QString layoutState(const LumeyeGUI& window)
{
    return rectText(window.geometry()) + QStringLiteral(" %1 %2 %3")
                                             .arg(window.ui.originalImage->zoom())
                                             .arg(window.ui.overlayImage->zoom())
                                             .arg(window.ui.resultImage->zoom());
}

// A clip of a few frames with many cells, dropped on the window as a user
// drops one: the clip's place under the overlay and the clip's shares
// beside the classes show.
bool openClip(LumeyeGUI& window, const QString& folder)
{
    QByteArray frames;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < FRAME_SIZE; ++i)
            frames.append(static_cast<char>((i * 7 + f * 31 + i / 120) % 256));
    const QString name = folder + QStringLiteral("/screens.clip");
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(frames) != frames.size())
        return false;
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(name)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    const QWidget* place = window.findChild<QWidget*>(QStringLiteral("classClip0"));
    return place && place->isVisibleTo(&window);
}

int measure(int argc, char** argv)
{
    QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("LumeyeScreenTests"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));

    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, SERVER_START_MS)) {
        report("error", QStringLiteral("the window was never shown"));
        return 1;
    }
    const bool withClip = argc > 2 && std::string(argv[2]) == "--clip";
    if (withClip && !openClip(window, settingsFolder.path())) {
        report("error", QStringLiteral("the clip did not open: ") + window.ui.status->text());
        return 1;
    }

    // Settled: the size and the zoom have stayed the same for a while.
    QElapsedTimer clock, steady;
    clock.start();
    steady.start();
    QString last = layoutState(window);
    while (steady.elapsed() < SETTLE_MS && clock.elapsed() < SETTLE_LIMIT_MS) {
        QTest::qWait(20);
        const QString now = layoutState(window);
        if (now != last) {
            last = now;
            steady.restart();
        }
    }

    report("room", rectText(window.screen()->availableGeometry()));
    report("window", rectText(window.frameGeometry()));
    report("tab", QString::number(window.ui.tabWidget->currentIndex()));
    report("zoom", QStringLiteral("%1 %2 %3")
                       .arg(window.ui.originalImage->zoom())
                       .arg(window.ui.overlayImage->zoom())
                       .arg(window.ui.resultImage->zoom()));
    report("scrolls", QStringLiteral("%1 %2")
                          .arg(window.ui.windowArea->horizontalScrollBar()->isVisible())
                          .arg(window.ui.windowArea->verticalScrollBar()->isVisible()));
    const int rowHeight = window.ui.regionTable->verticalHeader()->defaultSectionSize();
    report("regionRows", QString::number(window.ui.regionTable->viewport()->height() / std::max(1, rowHeight)));
    for (const QString& line : unseenControls(window, withClip))
        report("unseen", line);
    for (const QString& line : cutControls(window))
        report("cut", line);
    if (argc > 3)
        window.grab().save(QString::fromLocal8Bit(argv[3]));
    std::fflush(stdout);
    return 0;
}

// ---- The test, outside ----

struct ScreenCase {
    const char* name;
    int width, height;
    const char* scaleFactor;  // QT_SCALE_FACTOR, or null
    int leastZoom;            // of the picture the user trains on
    bool allInView;           // else the window may scroll to them
    bool withClip;            // a clip open, its shares beside the classes
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

std::string gProgram;  // this program, run again inside each screen

// An X server of its own with one screen, ended with the test.
class VirtualScreen {
public:
    VirtualScreen(int width, int height)
    {
        server_.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        // -displayfd: the server picks a free display and writes its number
        // once it accepts connections.
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start();
        if (!server_.waitForStarted(SERVER_START_MS))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!server_.canReadLine() && clock.elapsed() < SERVER_START_MS &&
               server_.state() == QProcess::Running)
            server_.waitForReadyRead(200);
        const QByteArray line = server_.readLine().trimmed();
        bool ok = false;
        const int number = line.toInt(&ok);
        if (ok)
            display_ = QStringLiteral(":%1").arg(number);
    }
    ~VirtualScreen()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(10000);
        }
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

using Report = std::multimap<std::string, std::string>;

std::string first(const Report& report, const char* key)
{
    const auto it = report.find(key);
    return it == report.end() ? std::string() : it->second;
}

struct WindowScreens : ::testing::TestWithParam<ScreenCase> {};

TEST_P(WindowScreens, FirstStartGivesTheTrainingPictureItsRoom)
{
    const ScreenCase& c = GetParam();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualScreen screen(c.width, c.height);
    ASSERT_FALSE(screen.display().isEmpty()) << "Xvfb did not start";

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), screen.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    // The measuring run loads the X11 platform, whose libraries keep memory
    // to the end of the process; in a sanitizer build that is no leak of
    // ours (the window's own code is checked for leaks offscreen).
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    if (c.scaleFactor)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scaleFactor));
    else
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    run.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--measure"), c.withClip ? QStringLiteral("--clip") : QStringLiteral("-")};
    if (qEnvironmentVariableIsSet("LUMEYE_SCREEN_SHOTS"))
        arguments << qEnvironmentVariable("LUMEYE_SCREEN_SHOTS") + "/" + c.name + ".png";
    run.start(QString::fromStdString(gProgram), arguments);
    ASSERT_TRUE(run.waitForFinished(MEASURE_RUN_MS)) << "the measuring run did not end";
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString() << run.readAllStandardError().toStdString();

    Report report;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts))
        report.emplace(line.section(' ', 0, 0).toStdString(), line.section(' ', 1).toStdString());
    SCOPED_TRACE(output.toStdString());

    // The screen's room, not more.
    const QStringList room = QString::fromStdString(first(report, "room")).split(QRegularExpression("[ ,x]"));
    const QStringList window = QString::fromStdString(first(report, "window")).split(QRegularExpression("[ ,x]"));
    ASSERT_EQ(room.size(), 4);
    ASSERT_EQ(window.size(), 4);
    const QRect roomRect(room[0].toInt(), room[1].toInt(), room[2].toInt(), room[3].toInt());
    const QRect windowRect(window[0].toInt(), window[1].toInt(), window[2].toInt(), window[3].toInt());
    EXPECT_EQ(windowRect, roomRect);

    EXPECT_EQ(first(report, "tab"), "0") << "the first start opens on the colour table";
    const QStringList zoom = QString::fromStdString(first(report, "zoom")).split(' ');
    ASSERT_EQ(zoom.size(), 3);
    EXPECT_GE(zoom[1].toInt(), c.leastZoom) << "the overlay's zoom";
    EXPECT_GE(std::stoi(first(report, "regionRows")), 8);
    if (c.allInView) {
        EXPECT_EQ(report.count("unseen"), 0u);
    }
    EXPECT_EQ(report.count("cut"), 0u);
}

const ScreenCase SCREEN_CASES[] = {
    {"Screen1600x1000", 1600, 1000, nullptr, 2, true, false},
    {"Screen1366x768", 1366, 768, nullptr, 2, true, false},
    {"Screen1280x800", 1280, 800, nullptr, 2, true, false},
    {"Screen1024x768", 1024, 768, nullptr, 1, false, false},
    {"Screen1600x1000Scaled150", 1600, 1000, "1.5", 1, false, false},
    {"Screen1600x1000WithClip", 1600, 1000, nullptr, 2, true, true},
    {"Screen1366x768WithClip", 1366, 768, nullptr, 2, true, true},
    {"Screen1280x800WithClip", 1280, 800, nullptr, 2, true, true},
    {"Screen1024x768WithClip", 1024, 768, nullptr, 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(EachScreen, WindowScreens, ::testing::ValuesIn(SCREEN_CASES),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--measure")
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    gProgram = QCoreApplication::applicationFilePath().toStdString();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
