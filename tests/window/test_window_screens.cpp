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
#include "window_measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The waits below are upper bounds for a loaded machine; each ends as soon
// as what it waits for has happened.
const int SERVER_START_MS = 20000;
const int MEASURE_RUN_MS = 90000;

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
    QStringList arguments{QStringLiteral("--measure")};
    if (c.withClip)
        arguments << QStringLiteral("--clip");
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
        return measureFirstStart(argc, argv);
    QCoreApplication app(argc, argv);
    gProgram = QCoreApplication::applicationFilePath().toStdString();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
