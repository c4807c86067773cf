// Renders the main window's two pages to PNG files for a look. A frame of
// the camera emulator's scene stands in for a capture; the objects are
// picked into classes by clicks on the camera image, and the 3-D view is
// turned by a drag, all through mouse events as a user would:
//   window_shots OUTPUT_FOLDER
#include "camsim_scene.h"
#include "lumeyegui.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QThread>

namespace {
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QPoint centreOf(const SceneObject& object)
{
    return QPoint(object.left + object.width / 2, object.top + object.height / 2);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    LumeyeGUI window;
    window.show();
    QApplication::processEvents();
    window.grab().save(folder + "/window_settings.png");

    // What the capture does: frame into the view, 3-D view, image, overlay.
    const int frameIndex = 3;
    LUTView* view = window.ui.lutView;
    camsim_render_scene(frameIndex, 1, view->frameData());
    view->renderLut();
    QImage image(160, 120, QImage::Format_ARGB32);
    view->renderFrame(image);
    window.ui.originalImage->setPixmap(QPixmap::fromImage(image));
    window.updateLutImage();

    // Pick each object into its own class by clicking it.
    QRadioButton* const classes[] = {window.ui.radioButton2, window.ui.radioButton6, window.ui.radioButton7,
                                     window.ui.radioButton3, window.ui.radioButton4};
    const std::vector<SceneObject> objects = camsim_scene_objects(frameIndex, 1);
    for (size_t i = 0; i < objects.size() && i < 5; ++i) {
        classes[i]->click();
        const QPoint at = centreOf(objects[i]);
        sendMouse(window.ui.originalImage, QEvent::MouseMove, at, Qt::NoButton);
        sendMouse(window.ui.originalImage, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    window.ui.tabWidget->setCurrentIndex(0);
    QApplication::processEvents();
    window.grab().save(folder + "/window_lut.png");
    view->grab().save(folder + "/lutview_front.png");

    // Turn the view: 40 degrees about the vertical, 25 about the horizontal.
    sendMouse(view, QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton);
    QThread::msleep(35);
    sendMouse(view, QEvent::MouseMove, QPoint(240, 175), Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(240, 175), Qt::NoButton);
    QApplication::processEvents();
    view->grab().save(folder + "/lutview_turned.png");
    window.grab().save(folder + "/window_lut_turned.png");
    return 0;
}
