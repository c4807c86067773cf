// Renders the main window at work to PNG files for a look, driven as a user
// would drive it: against the camera emulator on a pseudo-terminal linked
// as COM3 (the shaded scene, the demo's), it connects, captures a picture,
// teaches the scene's objects to classes with a drag over each one's
// bounding box (shown with its preview while the button is held over the
// orange ball), widens the ball's class with its tolerance slider (shown
// while it moves), takes the last teach back and brings it back, flashes
// the table, lets
// the camera find the regions, turns the 3-D view with a drag, shows the
// camera settings with their values, is told by a click that the table may
// drift while the camera adjusts itself and locks the colours, streams,
// streams with Live results, records a clip of the stream and steps to the
// frame where a class covers least, is refused a LUT file one byte short,
// and at last captures through the slow CM5 link, shown while the picture
// comes and after it was cancelled, and lets the camera find the regions
// there.
// The emulator answers at the line's own speed, as a camera does.
//   window_shots OUTPUT_FOLDER [WIDTHxHEIGHT]
// Without a size the window opens as on a first start. Run it under Xvfb
// for the platform's real look, for example:
//   xvfb-run -s "-screen 0 1600x1000x24" build/tests/window/window_shots docs/shots
// The settings go to a temporary folder, never the user's.
#include "camsim.h"
#include "camsim_scene.h"
#include "cliprecorder.h"
#include "dialog_answer.h"
#include "lumeyegui.h"
#include "mouse_events.h"
#include "openclip.h"
#include "private_settings.h"
#include "ptyport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    sendMouseEvent(widget, type, pos, button, held, keys);
}

// Lets the window lay itself out and paint, for about the given time.
void settle(int ms = 50)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    } while (clock.elapsed() < ms);
}

// Lets the window run until its camera session has done what was asked.
void settleSession(const LumeyeGUI& window)
{
    QElapsedTimer clock;
    clock.start();
    do
        settle(10);
    while (window.session->busy() && clock.elapsed() < 30000);
    settle();
}

bool parseSize(const char* text, QSize* size)
{
    int width = 0, height = 0;
    if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return false;
    *size = QSize(width, height);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeye"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QSize size;
    if (argc > 2 && !parseSize(argv[2], &size)) {
        std::fprintf(stderr, "usage: window_shots OUTPUT_FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    QDir().mkpath(folder);

    PtyPort pty(3);
    if (!pty.ok()) {
        std::fprintf(stderr, "window_shots: no pseudo-terminal for the camera emulator\n");
        return 1;
    }
    ComPortDirScope portDir(pty.dir());
    const uint32_t seed = 1;
    CamSimOptions options;
    options.model = 20;
    options.seed = seed;
    options.paceBaud = -1;
    options.scene = CamScene::Shaded;
    CamSim camera(options);
    camera.start(pty.masterFd());

    LumeyeGUI window;
    window.timer->stop();  // the ticks are given below, one by one
    window.restoreLastRun();
    if (size.isValid())
        window.resize(size);
    window.show();
    settle();
    window.grab().save(folder + "/window_start.png");

    // Connect as a new user does: the type shown is the one Connect uses;
    // opening the port list scans, then Connect.
    Ui::LumeyeGUIClass& ui = window.ui;
    ui.comboBox_port->showPopup();
    settleSession(window);
    ui.comboBox_port->hidePopup();
    ui.pushButton_connect->click();
    settleSession(window);
    ui.pushButton_sample->click();
    window.timerTick();
    settleSession(window);

    // Teach each object to its own class with a drag over its bounding box;
    // the emulator's first picture is frame 0 of its scene. Over the orange
    // ball the button is held a while first: the overlay shows what the
    // release will give.
    QRadioButton* const classes[] = {ui.radioButton2, ui.radioButton6, ui.radioButton7, ui.radioButton3,
                                     ui.radioButton4};
    const std::vector<SceneObject> objects = camsim_scene_objects(0, seed);
    ui.tabWidget->setCurrentIndex(0);
    for (size_t i = 0; i < objects.size() && i < 5; ++i) {
        classes[i]->click();
        const SceneObject& object = objects[i];
        const QPointF from = ui.overlayImage->pixelCentre(QPoint(object.left, object.top));
        const QPointF to =
            ui.overlayImage->pixelCentre(QPoint(object.left + object.width - 1, object.top + object.height - 1));
        sendMouse(ui.overlayImage, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(ui.overlayImage, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(ui.overlayImage, QEvent::MouseMove, to, Qt::LeftButton);
        if (i == 0) {
            settle();
            window.grab().save(folder + "/window_teach_preview.png");
        }
        sendMouse(ui.overlayImage, QEvent::MouseButtonRelease, to, Qt::NoButton);
        if (i == 0) {
            settle();
            window.grab().save(folder + "/window_taught.png");
        }
    }
    // The ball's class widened with its tolerance, shown while the slider
    // is held; released, it is one undo step.
    classes[0]->click();
    ui.windowArea->ensureWidgetVisible(ui.teachTolerance);
    ui.teachTolerance->setSliderDown(true);
    ui.teachTolerance->setValue(85);
    settle();
    window.grab().save(folder + "/window_tolerance.png");
    ui.teachTolerance->setSliderDown(false);
    ui.windowArea->ensureWidgetVisible(ui.comboBox_conntype);
    settle();
    ui.lutView->grab().save(folder + "/lutview_front.png");

    // The last pick taken back and brought back again, with the buttons in
    // view (a small window scrolls to them).
    ui.pushButton_undo->click();
    ui.windowArea->ensureWidgetVisible(ui.pushButton_redo);
    settle();
    window.grab().save(folder + "/window_undo.png");
    ui.pushButton_redo->click();
    ui.windowArea->ensureWidgetVisible(ui.comboBox_conntype);

    // Turn the view: 40 degrees about the vertical, 25 about the horizontal.
    const QPoint from = ui.lutView->viewCentre() - QPoint(50, 0);
    sendMouse(ui.lutView, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QThread::msleep(35);
    sendMouse(ui.lutView, QEvent::MouseMove, from + QPoint(40, 25), Qt::LeftButton);
    sendMouse(ui.lutView, QEvent::MouseButtonRelease, from + QPoint(40, 25), Qt::NoButton);
    settle();
    ui.lutView->grab().save(folder + "/lutview_turned.png");

    ui.WriteLUT->click();
    settleSession(window);
    ui.buttonRegion->click();
    settleSession(window);
    window.grab().save(folder + "/window_region.png");

    ui.tabWidget->setCurrentIndex(1);
    settle();
    window.grab().save(folder + "/window_settings.png");
    // The settings kept in step: one read-back puts the camera's values
    // beside the sliders; Lock Colours then switches the automatic modes
    // off at them and says what it kept.
    ui.autoUpdateSettings->click();
    settleSession(window);
    window.timerTick();
    settleSession(window);
    window.grab().save(folder + "/window_settings_values.png");
    // A click while the camera was seen adjusting itself: the status line
    // adds, once, that the table may drift. The click is on the picture's
    // top left corner, the wall, with Background chosen, so the table stays
    // as it is; then the class chosen before is chosen again.
    ui.tabWidget->setCurrentIndex(0);
    {
        QAbstractButton* chosen = ui.buttonGroup->checkedButton();
        ui.radioButton0->click();
        const QPointF corner = ui.originalImage->pixelCentre(QPoint(1, 1));
        sendMouse(ui.originalImage, QEvent::MouseMove, corner, Qt::NoButton);
        sendMouse(ui.originalImage, QEvent::MouseButtonRelease, corner, Qt::NoButton);
        settle();
        window.grab().save(folder + "/window_drift_hint.png");
        chosen->click();
    }
    ui.tabWidget->setCurrentIndex(1);
    settle();
    ui.lockColours->click();
    settleSession(window);
    window.grab().save(folder + "/window_settings_locked.png");
    ui.autoUpdateSettings->click();
    settleSession(window);

    // Stream for a little over a second: the first tick starts it, and the
    // pictures come as fast as the line carries them.
    ui.tabWidget->setCurrentIndex(0);
    ui.pushButton_stream->click();
    window.timerTick();
    settle(1500);
    // A drag under way over the blue box in the overlay: the rectangle is
    // drawn, the overlay shows what the release would add and the read-out
    // how much the class would cover.
    {
        const SceneObject& box = objects[1];
        classes[1]->click();
        const QPointF from = ui.overlayImage->pixelCentre(QPoint(box.left, box.top));
        const QPointF to = ui.overlayImage->pixelCentre(QPoint(box.left + box.width - 1, box.top + box.height - 1));
        sendMouse(ui.overlayImage, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(ui.overlayImage, QEvent::MouseMove, to, Qt::LeftButton);
        settle();
        window.grab().save(folder + "/window_stream.png");
        sendMouse(ui.overlayImage, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    ui.pushButton_stream->click();
    settleSession(window);

    // Live results: the camera's regions after every picture of the stream,
    // drawn on it, with their rate.
    ui.liveResults->click();
    ui.pushButton_stream->click();
    window.timerTick();
    settle(2500);
    window.grab().save(folder + "/window_live.png");
    ui.pushButton_stream->click();
    ui.liveResults->click();
    settleSession(window);

    // Record a second of the stream, save it as a clip and step to the
    // frame where Color 2 (the orange ball) covers least: the clip's place
    // under the overlay and each class's lowest and median share beside its
    // coverage.
    {
        DialogAnswer answer(settingsFolder.filePath("run.clip"));
        ui.pushButton_record->click();
        window.timerTick();
        settle(1200);
        while (window.recorder->frameCount() < 3 && window.recorder->recording())
            settle(100);
        window.grab().save(folder + "/window_recording.png");
        ui.pushButton_record->click();
        // The clip shows once counted; then the save dialog asks.
        for (int waited = 0; !window.clip->isOpen() && waited < 10000; waited += 50)
            settle(50);
        settleSession(window);
    }
    if (QLabel* lowest = window.findChild<QLabel*>(QStringLiteral("classClip2"))) {
        sendMouse(lowest, QEvent::MouseButtonPress, QPoint(4, lowest->height() / 2), Qt::LeftButton);
        sendMouse(lowest, QEvent::MouseButtonRelease, QPoint(4, lowest->height() / 2), Qt::NoButton);
    }
    settle();
    window.grab().save(folder + "/window_clip.png");

    // A LUT file one byte short: refused, the table as it was.
    QFile shortTable(settingsFolder.filePath("ball.lut"));
    if (shortTable.open(QIODevice::WriteOnly)) {
        shortTable.write(QByteArray(LUT_SIZE - 1, '\1'));
        shortTable.close();
        DialogAnswer answer(shortTable.fileName());
        window.loadLutClicked();
    }
    settle();
    window.grab().save(folder + "/window_refused_lut.png");
    ui.pushButton_connect->click();
    settleSession(window);

    // Through the CM5 link a picture takes 3.4 s: the window while it comes,
    // and once Cancel stopped it.
    ui.comboBox_conntype->setCurrentIndex(2);
    ui.pushButton_connect->click();
    settleSession(window);
    ui.pushButton_sample->click();
    window.timerTick();
    settle(1200);
    window.grab().save(folder + "/window_busy.png");
    ui.operationCancel->click();
    settleSession(window);
    window.grab().save(folder + "/window_cancelled.png");
    // Region behind the slow link: drawn on the picture shown, whose age
    // the note above the region table gives.
    ui.buttonRegion->click();
    settleSession(window);
    window.grab().save(folder + "/window_region_slow.png");
    ui.pushButton_connect->click();
    settleSession(window);
    camera.stop();
    return 0;
}
