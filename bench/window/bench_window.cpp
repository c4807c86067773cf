// How live the main window stays while it works with the camera. The real
// window (offscreen) drives the camera emulator, which answers at the
// line's own speed, through each connection type, as a user would: clicks
// on its buttons, its own 300 ms timer running. It prints
//  - for each operation the longest stall of the GUI thread's event loop
//    while the operation ran (the longest gap between two firings of a
//    2 ms timer, less the 2 ms) and its ratio to 50 ms;
//  - for the long operations the time from a click on Cancel (pressed
//    once the operation has run a while) to the window being idle, and its
//    ratio to 200 ms;
//  - on USB2Dynamixel the stream's frame rate as a ratio of the line's
//    limit, one picture per capture's wire time (command and reply, ten
//    bits a byte);
//  - the time a step of a window resize takes (resize and repaint), median
//    and longest, as a ratio to 16 ms, for a drag out and one back, and
//    what a fresh back buffer's memory costs this machine.
//  - for clips of 1,000 frames (the bound), the longest stall while one is
//    dropped on the window until it shows, and while Record reaches its
//    bound until the clip shows and the save dialog has asked; and the
//    processor time a step through a clip takes at 100, 300 and 1,000
//    frames (median), which must not grow with the clip;
//  - the resident memory of a window just started and painted on the X11
//    display (DISPLAY), as LumeyeGUI starts it and with Qt's own OpenGL
//    set-up, and how long each took to its first paint, each the median
//    of fresh processes;
// The machine's load average is printed with the figures: a busy machine
// shows in every one of them.
//   bench_window [runs]
//   bench_window memory     (only the resident memory; needs DISPLAY)
//   bench_window clips [runs] (only the clip figures)
//   bench_window resize     (only the resize steps)
//   bench_window lut [runs] (only Flash LUT and Read LUT, bytes compared;
//                            exits 1 when one failed)
// The settings go to a temporary folder, never the user's.
#include "camsim.h"
#include "camsim_scene.h"
#include "cliprecorder.h"
#include "displaysetup.h"
#include "framefile.h"
#include "openclip.h"
#include "lumeyegui.h"
#include "lutview.h"
#include "private_settings.h"
#include "ptyport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const int STALL_BEAT_MS = 2;
const double STALL_GOAL_MS = 50;
const double CANCEL_GOAL_MS = 200;
const double RESIZE_GOAL_MS = 16;
const int WAIT_LIMIT_MS = 60000;
const int CAPTURE_COMMAND_BYTES = 7;

struct LinkType {
    const char* name;
    int index;  // in the connection type list
    int baud;
};
const LinkType LINKS[] = {
    {"USB2Dynamixel", 0, 1000000},
    {"RBC", 1, 115200},
    {"CM5", 2, 57600},
    {"Direct", 4, 115200},
};

// Runs the event loop until the condition holds (looked at every
// millisecond) or the limit has passed; false then.  Once seen, the
// condition counts even if it no longer holds when the loop has ended (the
// window's timer may have started its next exchange meanwhile).
bool runUntil(const std::function<bool()>& condition, int limitMs = WAIT_LIMIT_MS)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    bool met = false;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met || condition();
}

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; });
}

// The longest gap between two beats of a fast timer of the GUI thread,
// from start() on.
class StallWatch {
public:
    StallWatch()
    {
        beat_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        beat_.start(STALL_BEAT_MS);
    }
    double stop()
    {
        beat_.stop();
        return std::max(0.0, double(longest_) / 1e6 - STALL_BEAT_MS);
    }

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double longest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

bool idle(const LumeyeGUI& window)
{
    return !window.session->busy();
}

// What went wrong in a run, or an empty text when it succeeded.
using RunCheck = std::function<QString()>;

// failures: what went wrong in each run that did not succeed.
void printStall(const char* link, const char* operation, const std::vector<double>& stalls,
                const QStringList& failures)
{
    const double worst = longest(stalls);
    std::printf("  %-14s %-22s longest stall %7.1f ms  ratio to 50 ms %5.2f\n", link, operation, worst,
                worst / STALL_GOAL_MS);
    for (const QString& failure : failures)
        std::printf("    FAILED: %s\n", qPrintable(failure));
}

// Why a run failed: it did not end in time, or its own check says what.
QString runFailure(bool done, const QString& status, const RunCheck& check)
{
    if (!done)
        return QStringLiteral("still busy after %1 s; status line \"%2\"").arg(WAIT_LIMIT_MS / 1000).arg(status);
    return check();
}

class Bench {
public:
    Bench(const LinkType& link, int runs) : link_(link), runs_(runs) {}

    bool start(int model)
    {
        pty_.reset(new PtyPort(3));
        if (!pty_->ok())
            return false;
        portDir_.reset(new ComPortDirScope(pty_->dir()));
        CamSimOptions options;
        options.model = model;
        options.paceBaud = -1;
        options.keepWireLog = false;
        cam_.reset(new CamSim(options));
        cam_->start(pty_->masterFd());
        window_.reset(new LumeyeGUI);
        window_->resize(1200, 900);
        window_->show();
        // The first layout and painting are not part of any operation.
        runFor(500);
        return true;
    }

    void stop()
    {
        if (window_ && window_->ui.pushButton_connect->isChecked()) {
            window_->ui.pushButton_connect->click();
            runUntil([this] { return idle(*window_); });
        }
        window_.reset();
        cam_.reset();
        portDir_.reset();
        pty_.reset();
    }

    // Connects, as the user does: choose the type, open the port list,
    // press Connect.
    void connect()
    {
        std::vector<double> stalls;
        QStringList failures;
        for (int run = 0; run < runs_; ++run) {
            if (window_->ui.pushButton_connect->isChecked()) {
                window_->ui.pushButton_connect->click();
                runUntil([this] { return idle(*window_); });
            }
            watch_.start();
            QComboBox* types = window_->ui.comboBox_conntype;
            types->setCurrentIndex(link_.index == 0 ? 1 : 0);
            types->setCurrentIndex(link_.index);
            window_->portsFocused();
            runUntil([this] { return idle(*window_); });
            window_->ui.comboBox_port->setCurrentText(QStringLiteral("3"));
            window_->ui.pushButton_connect->click();
            const bool done = runUntil([this] { return idle(*window_); });
            stalls.push_back(watch_.stop());
            const QString failure = runFailure(done, window_->ui.status->text(), [this] {
                return window_->ui.pushButton_connect->isChecked()
                           ? QString()
                           : QStringLiteral("not connected; status line \"%1\"").arg(window_->ui.status->text());
            });
            if (!failure.isEmpty())
                failures << failure;
        }
        printStall(link_.name, "connect", stalls, failures);
    }

    // An operation started by a click, until the window is idle again.
    void operation(const char* name, const std::function<void()>& click,
                   const RunCheck& succeeded = [] { return QString(); }, const std::function<void()>& prepare = [] {})
    {
        std::vector<double> stalls;
        QStringList failures;
        for (int run = 0; run < runs_; ++run) {
            runUntil([this] { return idle(*window_); });
            prepare();
            watch_.start();
            click();
            // The user's operation shows at once; a tick's at the next tick.
            runUntil([this] { return !idle(*window_); }, 1000);
            const bool done = runUntil([this] {
                return idle(*window_) && !window_->ui.pushButton_sample->isChecked() && !window_->settingsChanged;
            });
            stalls.push_back(watch_.stop());
            const QString failure = runFailure(done, window_->ui.status->text(), succeeded);
            if (!failure.isEmpty())
                failures << QStringLiteral("run %1: %2").arg(run + 1).arg(failure);
        }
        printStall(link_.name, name, stalls, failures);
        succeededRuns_ += runs_ - failures.size();
        failedRuns_ += failures.size();
    }

    // Cancel pressed once the operation has run for a while: how long until
    // the window is idle.
    void cancel(const char* name, const std::function<void()>& click, int afterMs)
    {
        std::vector<double> times;
        int cancelled = 0;
        for (int run = 0; run < runs_; ++run) {
            runUntil([this] { return idle(*window_); });
            click();
            if (!runUntil([this] { return window_->session->operation() != CameraSession::Operation::None; }, 1000))
                continue;
            runFor(afterMs);
            if (window_->session->operation() == CameraSession::Operation::None)
                continue;  // done before the press
            QElapsedTimer clock;
            clock.start();
            window_->ui.operationCancel->click();
            runUntil([this] { return window_->session->operation() == CameraSession::Operation::None; });
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            cancelled += window_->ui.status->text().contains(QLatin1String("cancelled")) ||
                         window_->ui.status->text().contains(QLatin1String("Aborted"));
            // The next operation drains what the camera still sends: a
            // camera check, so that the next run starts on a clear line.
            runUntil([this] { return idle(*window_); });
            window_->ui.pushButton_checkcamera->click();
            runUntil([this] { return idle(*window_); });
        }
        const double worst = longest(times);
        std::printf("  %-14s %-22s Cancel to idle  %7.1f ms  ratio to 200 ms %5.2f  (%d of %d said so)\n",
                    link_.name, name, worst, worst / CANCEL_GOAL_MS, cancelled, int(times.size()));
    }

    // Pictures back to back: frames per second against one per capture's
    // wire time.
    void stream(int seconds)
    {
        std::vector<qint64> frames;
        QElapsedTimer clock;
        clock.start();
        const QMetaObject::Connection counting = QObject::connect(
            window_->session, &CameraSession::streamed,
            [&](const CameraOutcome& outcome, const QByteArray&) {
                if (outcome.ok)
                    frames.push_back(clock.nsecsElapsed());
            });
        watch_.start();
        window_->ui.pushButton_stream->setChecked(true);
        runUntil([&] { return !frames.empty(); });
        runFor(seconds * 1000);
        const double stall = watch_.stop();
        window_->ui.pushButton_stream->setChecked(false);
        QObject::disconnect(counting);
        runUntil([this] { return idle(*window_); });
        QStringList failures;
        if (frames.size() < 2)
            failures << QStringLiteral("%1 pictures in %2 s; status line \"%3\"")
                            .arg(frames.size())
                            .arg(seconds)
                            .arg(window_->ui.status->text());
        printStall(link_.name, "stream", {stall}, failures);
        if (frames.size() < 2)
            return;
        const double fps = double(frames.size() - 1) / (double(frames.back() - frames.front()) / 1e9);
        const double wire = double(FRAME_SIZE + CAPTURE_COMMAND_BYTES) * 10.0 / link_.baud;
        std::printf("  %-14s %-22s %5.2f frames/s, line's limit %5.2f: ratio %4.2f\n", link_.name, "stream", fps,
                    1.0 / wire, fps * wire);
    }

    LumeyeGUI& window() { return *window_; }
    CamSim& camera() { return *cam_; }
    int succeededRuns() const { return succeededRuns_; }
    int failedRuns() const { return failedRuns_; }

private:
    LinkType link_;
    int runs_;
    std::unique_ptr<PtyPort> pty_;
    std::unique_ptr<ComPortDirScope> portDir_;
    std::unique_ptr<CamSim> cam_;
    std::unique_ptr<LumeyeGUI> window_;
    StallWatch watch_;
    int succeededRuns_ = 0;
    int failedRuns_ = 0;
};

// The status line a run must end with.
RunCheck statusIs(LumeyeGUI& w, const char* text)
{
    return [&w, text] {
        const QString status = w.ui.status->text();
        return status == QLatin1String(text) ? QString()
                                              : QStringLiteral("status line \"%1\", not \"%2\"").arg(status, text);
    };
}

// A LUT transfer's status, then its bytes: the camera's table and the
// window's are the same.
RunCheck lutTransferred(LumeyeGUI& w, CamSim& cam, const char* text)
{
    return [&w, &cam, text] {
        const QString wrongStatus = statusIs(w, text)();
        if (!wrongStatus.isEmpty())
            return wrongStatus;
        const CamBytes camera = cam.lut();
        const unsigned char* window = w.ui.lutView->lutData();
        for (int i = 0; i < LUT_SIZE; ++i)
            if (camera[size_t(i)] != window[i])
                return QStringLiteral("status line \"%1\", but LUT byte %2 is %3 in the camera and %4 in the window")
                    .arg(text).arg(i).arg(camera[size_t(i)]).arg(window[i]);
        return QString();
    };
}

// A fresh table of a repeatable pattern, different in every run.
CamBytes tablePattern(unsigned seed)
{
    CamBytes table(LUT_SIZE);
    for (size_t i = 0; i < table.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        table[i] = static_cast<unsigned char>((seed >> 16) & 7);
    }
    return table;
}

// New bytes for the window's table (before a flash) or the camera's
// (before a read), so that each run moves a table that differs.
std::function<void()> newWindowTable(LumeyeGUI& w)
{
    return [&w] {
        static unsigned seed = 1;
        const CamBytes table = tablePattern(seed++);
        std::copy(table.begin(), table.end(), w.ui.lutView->lutData());
    };
}

std::function<void()> newCameraTable(CamSim& cam)
{
    return [&cam] {
        static unsigned seed = 1000;
        cam.setLut(tablePattern(seed++));
    };
}

void benchLink(const LinkType& link, int runs)
{
    Bench bench(link, runs);
    if (!bench.start(20)) {
        std::printf("  %s: no pseudo-terminal\n", link.name);
        return;
    }
    LumeyeGUI& w = bench.window();
    bench.connect();
    CamSim& cam = bench.camera();
    bench.operation("Check Camera", [&w] { w.ui.pushButton_checkcamera->click(); },
                    statusIs(w, "Check Camera: Lumeye2 Found"));
    bench.operation("Sample Image", [&w] { w.ui.pushButton_sample->setChecked(true); });
    bench.operation("Flash LUT", [&w] { w.ui.WriteLUT->click(); },
                    lutTransferred(w, cam, "LUT Written Successfully"), newWindowTable(w));
    bench.operation("Read LUT", [&w] { w.ui.readLUT->click(); }, lutTransferred(w, cam, "LUT Read Successfully"),
                    newCameraTable(cam));
    bench.operation("Region", [&w] { w.ui.buttonRegion->click(); });
    bench.operation("Gridding", [&w] { w.ui.buttonGriding->click(); }, statusIs(w, " "));
    bench.operation("Read Register", [&w] { w.ui.readCamReg->click(); });
    bench.operation("Reset Factory", [&w] { w.ui.resetDefault->click(); });
    // Automatic updating on the settings page: the ticks read the settings
    // back, and a changed slider is written.
    w.ui.tabWidget->setCurrentIndex(1);
    w.ui.autoUpdateSettings->setChecked(true);
    bench.operation("settings exchange", [&w] { w.ui.gain->setValue((w.ui.gain->value() + 7) % 256); });
    w.ui.autoUpdateSettings->setChecked(false);
    if (link.index == 0)
        bench.stream(3);

    // Cancel once the operation has run long enough to be in the middle of
    // its transfer.
    bench.cancel("Sample Image", [&w] { w.ui.pushButton_sample->setChecked(true); }, link.baud < 200000 ? 500 : 60);
    bench.cancel("Flash LUT", [&w] { w.ui.WriteLUT->click(); }, 30);
    bench.cancel("Read LUT", [&w] { w.ui.readLUT->click(); }, 30);
    bench.stop();
}

// Only the LUT transfers, on USB2Dynamixel: each run a new table flashed,
// then a new one read, every byte compared.  For the figures of a busy
// machine.  True when every run succeeded.
bool benchLutTransfers(int runs)
{
    const LinkType& link = LINKS[0];
    Bench bench(link, runs);
    if (!bench.start(20)) {
        std::printf("  %s: no pseudo-terminal\n", link.name);
        return false;
    }
    LumeyeGUI& w = bench.window();
    CamSim& cam = bench.camera();
    bench.connect();
    bench.operation("Flash LUT", [&w] { w.ui.WriteLUT->click(); },
                    lutTransferred(w, cam, "LUT Written Successfully"), newWindowTable(w));
    bench.operation("Read LUT", [&w] { w.ui.readLUT->click(); }, lutTransferred(w, cam, "LUT Read Successfully"),
                    newCameraTable(cam));
    bench.stop();
    std::printf("  LUT transfers: %d of %d succeeded with the right bytes\n", bench.succeededRuns(),
                bench.succeededRuns() + bench.failedRuns());
    return bench.failedRuns() == 0;
}

// One step of a resize: the new size, the window repainted and the events
// that follow handled; its time in milliseconds.
double resizeStep(LumeyeGUI& window, const QSize& size)
{
    QElapsedTimer clock;
    clock.start();
    window.resize(size);
    window.repaint();
    QApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

// What this machine takes to paint a fresh block of memory the size of a
// window's back buffer for the first time (a page fault per page), and to
// paint it again once its pages are in place.
void freshMemoryCost(const QSize& size, double& firstMs, double& againMs)
{
    const size_t bytes = size_t(size.width()) * size.height() * 4;
    std::vector<double> first;
    std::vector<double> again;
    for (int run = 0; run < 5; ++run) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        QElapsedTimer clock;
        clock.start();
        std::memset(block, 0x5a, bytes);
        first.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        std::memset(block, 0xa5, bytes);
        again.push_back(double(clock.nsecsElapsed()) / 1e6);
        munmap(block, bytes);
    }
    firstMs = median(first);
    againMs = median(again);
}

void printSteps(const char* what, const std::vector<double>& times)
{
    std::printf("  %s: median %.1f ms, longest %.1f ms; ratio of the longest to 16 ms %.2f\n", what,
                median(times), longest(times), longest(times) / RESIZE_GOAL_MS);
}

// A resize drag of a window showing a captured picture, out and back. On
// the way out every step needs a larger back buffer, which the platform
// allocates afresh; on the way back X11 keeps the buffer it has, so those
// steps show the window's own layout and painting.
void benchResize(int steps)
{
    LumeyeGUI window;
    window.resize(900, 700);
    window.show();
    runFor(200);
    for (int i = 0; i < FRAME_SIZE; ++i)
        window.ui.lutView->frameData()[i] = static_cast<unsigned char>(i * 7);
    window.ui.lutView->renderLut();
    std::vector<double> growing;
    std::vector<double> shrinking;
    for (int i = 1; i <= steps; ++i)
        growing.push_back(resizeStep(window, QSize(900 + 10 * i, 700 + 6 * i)));
    const QSize largest = window.size();
    for (int i = steps - 1; i >= 0; --i)
        shrinking.push_back(resizeStep(window, QSize(900 + 10 * i, 700 + 6 * i)));
    std::printf("  resize steps (%s platform):\n", qPrintable(QGuiApplication::platformName()));
    printSteps("growing, a new back buffer each step", growing);
    printSteps("shrinking", shrinking);
    double firstMs = 0;
    double againMs = 0;
    freshMemoryCost(largest, firstMs, againMs);
    std::printf("  painting fresh memory of the largest back buffer (%dx%d) takes this machine %.1f ms the first "
                "time, %.1f ms once its pages are in place\n",
                largest.width(), largest.height(), firstMs, againMs);
}

// A factory file of a few registers in a folder of its own, made the
// current one.
bool factoryFileIn(const QTemporaryDir& folder)
{
    QFile file(folder.filePath(QStringLiteral("camerareg15.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int reg = 0x10; reg < 0x30; ++reg)
        file.write(QStringLiteral("%1 %2\n").arg(reg, 2, 16, QLatin1Char('0')).arg(reg / 2, 2, 16, QLatin1Char('0')).toLatin1());
    file.close();
    return QDir::setCurrent(folder.path());
}

// A clip of the emulator's scene under its lights in turn, as a camera
// records one: a few hundred cells a frame.
QByteArray sceneClip(int frames)
{
    QByteArray clip(frames * FRAME_SIZE, '\0');
    for (int f = 0; f < frames; ++f)
        camsim_render_scene(f, 1, camsim_light(f / 25), reinterpret_cast<uint8_t*>(clip.data()) + f * FRAME_SIZE);
    return clip;
}

// Cancels every modal dialog as soon as it is up: the save dialog after
// Record, whose opening is part of what is measured.
class DialogCanceller {
public:
    DialogCanceller()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                    ++cancelled;
                }
            }
        });
        poll_.start(5);
    }
    int cancelled = 0;

private:
    QTimer poll_;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A clip file dropped on the window, as from a file manager.
void dropFile(LumeyeGUI& window, const QString& fileName)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fileName)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

void benchClipDrop(int runs)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("long.clip"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(sceneClip(MAX_CLIP_FRAMES)) != qint64(MAX_CLIP_FRAMES) * FRAME_SIZE) {
        std::printf("  clip drop: cannot write the clip\n");
        return;
    }
    file.close();
    LumeyeGUI window;
    window.resize(1200, 900);
    window.show();
    runFor(300);
    StallWatch watch;
    std::vector<double> stalls;
    QStringList failures;
    for (int run = 0; run < runs; ++run) {
        window.clip->close();
        runFor(100);
        watch.start();
        dropFile(window, name);
        const bool shown = runUntil([&window] { return window.clip->isOpen(); }, 10000);
        runFor(100);  // and painted
        stalls.push_back(watch.stop());
        if (!shown || window.clip->frameCount() != MAX_CLIP_FRAMES)
            failures << QStringLiteral("run %1: status line \"%2\"").arg(run + 1).arg(window.ui.status->text());
    }
    printStall("clip", "drop of 1,000 frames", stalls, failures);

    // A step's processor time, at three lengths of clip.
    for (const int frames : {100, 300, MAX_CLIP_FRAMES}) {
        window.clip->open(sceneClip(frames), name, false);
        runUntil([&window] { return window.clip->isOpen(); }, 10000);
        std::vector<double> steps;
        for (int i = 0; i < 200; ++i) {
            const double before = threadCpuMs();
            window.clip->step(i % 2 == 0 ? 1 : -1);
            steps.push_back((threadCpuMs() - before) * 1000);
            if (i % 20 == 0)
                QApplication::processEvents();
        }
        std::printf("  %-14s %-22s processor time of a step %6.0f us (median of %zu)\n", "clip",
                    qPrintable(QStringLiteral("step, %1 frames").arg(frames)), median(steps), steps.size());
    }
}

// Record at its bound (1,000 pictures) with the emulator answering as
// fast as the pseudo-terminal takes it: the stall from the last pictures
// until the clip shows and the save dialog has asked.
void benchRecordAtBound(int runs)
{
    PtyPort pty(3);
    if (!pty.ok()) {
        std::printf("  record: no pseudo-terminal\n");
        return;
    }
    ComPortDirScope portDir(pty.dir());
    CamSimOptions options;
    options.model = 20;
    options.paceBaud = 0;
    options.keepWireLog = false;
    CamSim cam(options);
    cam.start(pty.masterFd());
    LumeyeGUI window;
    window.resize(1200, 900);
    window.show();
    runFor(300);
    window.ui.comboBox_conntype->setCurrentIndex(1);
    window.ui.comboBox_conntype->setCurrentIndex(0);
    window.portsFocused();
    runUntil([&window] { return idle(window); });
    window.ui.comboBox_port->setCurrentText(QStringLiteral("3"));
    window.ui.pushButton_connect->click();
    runUntil([&window] { return idle(window) && window.ui.pushButton_connect->isChecked(); });
    DialogCanceller canceller;
    StallWatch watch;
    std::vector<double> stalls;
    QStringList failures;
    QElapsedTimer recording;
    double seconds = 0;
    for (int run = 0; run < runs; ++run) {
        window.clip->close();
        recording.start();
        window.ui.pushButton_record->click();
        if (!runUntil([&window] { return window.recorder->frameCount() >= MAX_CLIP_FRAMES - 20; }, 300000)) {
            failures << QStringLiteral("run %1: %2 frames recorded; status line \"%3\"")
                            .arg(run + 1)
                            .arg(window.recorder->frameCount())
                            .arg(window.ui.status->text());
            window.ui.pushButton_record->click();
            continue;
        }
        watch.start();
        const int asked = canceller.cancelled;
        const bool shown = runUntil([&] { return window.clip->isOpen() && canceller.cancelled > asked; }, 60000);
        runFor(100);
        stalls.push_back(watch.stop());
        seconds = double(recording.elapsed()) / 1000;
        if (!shown || window.clip->frameCount() != MAX_CLIP_FRAMES)
            failures << QStringLiteral("run %1: status line \"%2\"").arg(run + 1).arg(window.ui.status->text());
        runUntil([&window] { return idle(window); });
    }
    printStall("clip", "Record at its bound", stalls, failures);
    std::printf("  %-14s %-22s (1,000 pictures recorded in %.1f s)\n", "clip", "", seconds);
    window.clip->close();
    if (window.ui.pushButton_connect->isChecked()) {
        window.ui.pushButton_connect->click();
        runUntil([&window] { return idle(window); });
    }
}

// The resident set of this process and of its mappings of one library,
// in kB, from /proc/self/smaps_rollup and /proc/self/smaps.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

long libraryResidentKb(const char* library)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    long kb = 0;
    bool inLibrary = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 5 && words[0].contains('-') && !line.endsWith(':'))
            inLibrary = line.contains(library);  // a mapping's header line
        else if (inLibrary && line.startsWith("Rss:"))
            kb += line.mid(4).trimmed().split(' ').first().toLong();
    }
    return kb;
}

// Notes the first paint of the window.
class FirstPaint : public QObject {
public:
    qint64 atNs = -1;
    const QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && atNs < 0)
            atNs = clock->nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }
};

// One fresh process: the window started as LumeyeGUI's main starts it
// ("window") or with Qt's own display set-up ("qt"), shown, painted and
// settled; prints its resident memory, the part of it in LLVM (Mesa's
// software renderer) and the time to the first paint.
int startupChild(int argc, char** argv, bool asTheWindowStarts)
{
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    if (asTheWindowStarts)
        chooseDisplayDefaults();
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeye"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));
    LumeyeGUI window;
    FirstPaint paint;
    paint.clock = &clock;
    window.installEventFilter(&paint);
    window.restoreLastRun();
    window.show();
    runUntil([&] { return paint.atNs >= 0; }, 10000);
    runFor(500);
    std::printf("%ld %ld %.1f\n", residentKb(), libraryResidentKb("libLLVM"), double(paint.atNs) / 1e6);
    return paint.atNs >= 0 ? 0 : 1;
}

// Median figures of fresh processes of each kind.
void benchStartupMemory(int runs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("  resident memory after start-up: not measured, no X11 display (run under xvfb-run)\n");
        return;
    }
    struct Figures {
        std::vector<double> residentMb, llvmMb, paintMs;
    } figures[2];
    const char* const kinds[2] = {"startup-window", "startup-qt"};
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kinds[k])});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::printf("  start-up run failed (%s, status %d): %s\n", qPrintable(child.errorString()),
                            child.exitCode(), child.readAllStandardError().constData());
                continue;
            }
            const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (words.size() < 3)
                continue;
            figures[k].residentMb.push_back(words[0].toDouble() / 1024);
            figures[k].llvmMb.push_back(words[1].toDouble() / 1024);
            figures[k].paintMs.push_back(words[2].toDouble());
        }
    }
    const Figures& window = figures[0];
    const Figures& qt = figures[1];
    std::printf("  resident memory after start-up (X11, median of %d fresh processes):\n", runs);
    std::printf("    as LumeyeGUI starts (no OpenGL): %6.1f MB, %5.1f MB of it LLVM; first paint after %6.1f ms\n",
                median(window.residentMb), median(window.llvmMb), median(window.paintMs));
    std::printf("    with Qt's own OpenGL set-up:     %6.1f MB, %5.1f MB of it LLVM; first paint after %6.1f ms\n",
                median(qt.residentMb), median(qt.llvmMb), median(qt.paintMs));
    if (median(qt.residentMb) > 0 && median(qt.paintMs) > 0)
        std::printf("    ratio: memory %.2f, time to the first paint %.2f\n",
                    median(window.residentMb) / median(qt.residentMb), median(window.paintMs) / median(qt.paintMs));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "startup-window") == 0 || std::strcmp(argv[1], "startup-qt") == 0))
        return startupChild(argc, argv, std::strcmp(argv[1], "startup-window") == 0);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeye"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));
    const bool resizeOnly = argc > 1 && std::strcmp(argv[1], "resize") == 0;
    const bool memoryOnly = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    const bool clipsOnly = argc > 1 && std::strcmp(argv[1], "clips") == 0;
    const bool lutOnly = argc > 1 && std::strcmp(argv[1], "lut") == 0;
    const int runs = argc > 1 && !resizeOnly && !memoryOnly && !clipsOnly ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir workFolder;
    if (!factoryFileIn(workFolder)) {
        std::fprintf(stderr, "bench_window: cannot write the factory file\n");
        return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    if (clipsOnly) {
        const int clipRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
        std::printf("%d runs of each\n", clipRuns);
        benchClipDrop(clipRuns);
        benchRecordAtBound(clipRuns);
        getloadavg(load, 3);
        std::printf("load average at the end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        return 0;
    }
    if (memoryOnly) {
        benchStartupMemory(5);
        return 0;
    }
    if (lutOnly) {
        const int lutRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
        std::printf("%d runs of each LUT transfer\n", lutRuns);
        const bool allDone = benchLutTransfers(lutRuns);
        getloadavg(load, 3);
        std::printf("load average at the end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        return allDone ? 0 : 1;
    }
    if (!resizeOnly)
        std::printf("%d runs of each operation\n", runs);
    if (!resizeOnly) {
        for (const LinkType& link : LINKS)
            benchLink(link, runs);
    }
    benchResize(40);
    benchClipDrop(runs);
    benchRecordAtBound(runs);
    benchStartupMemory(5);
    getloadavg(load, 3);
    std::printf("load average at the end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
