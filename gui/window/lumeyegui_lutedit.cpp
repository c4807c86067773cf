// The window's colour table slots: choosing the class, picking colours off
// the captured image, erasing and exchanging classes, the LUT overlay, and
// LUT files (the table document's).
#include "lumeyegui.h"

#include "cameratablestate.h"
#include "lutcolor.h"
#include "lutmodel.h"
#include "mouseposition.h"
#include "openclip.h"
#include "tabledocument.h"

#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {
// The colour of the shown camera image under the mouse. False before the
// first capture (no image) and outside the 160 x 120 image: the label can be
// larger than its image. The view maps the position to the camera pixel at
// its zoom, the same pixel at every zoom.
bool imageColorAt(const CamImageView* view, const QMouseEvent* event, QRgb* color)
{
    const QPixmap image = view->pixmap(Qt::ReturnByValue);
    QPoint pixel;
    if (image.isNull() || !view->imagePixelAt(mousePosition(event), &pixel) || !image.rect().contains(pixel))
        return false;
    *color = image.copy(pixel.x(), pixel.y(), 1, 1).toImage().pixel(0, 0);
    return true;
}

}  // namespace

// A tolerance still settling belongs to the class it was moved for.
void LumeyeGUI::colorRadioClicked(int id)
{
    if (toleranceSettle && toleranceSettle->isActive())
        settleTolerance();
    ui.lutView->currentClass = id;
    showTolerance();
    chrome->updateControlHints();
}

void LumeyeGUI::toggleInterpolate(bool checked)
{
    ui.lutView->interpolate = checked;
}

void LumeyeGUI::lutErase()
{
    table->editAs(tr("Erase LUT"), [this] { tableModel().clearLut(); });
}

void LumeyeGUI::eraseColor()
{
    table->editAs(tr("Erase Color"), [this] { tableModel().clearClass(ui.lutView->currentClass); });
}

// Swaps the current class with the one chosen in the combo box; the
// background takes part in no exchange, which the status line says.
void LumeyeGUI::exchangeColor()
{
    const int current = ui.lutView->currentClass;
    const int other = ui.colorCombo->currentIndex();
    if (current == 0 || other == 0) {
        ui.status->setText(tr("Exchange Color: no cell changed (Background takes part in no exchange)"));
        return;
    }
    table->editAs(tr("Exchange Color"), [this, current, other] { tableModel().exchangeClasses(current, other); });
}

// Every change of the table model ends here, through the 3-D view's
// lutChanged() once it has drawn the change: an edit, another table (a
// load, a read-back, an undo) or another frame (a capture, a file, a step
// through a clip). The camera image follows a new frame; the overlay, the
// class counts, their spread over a clip open, the read-out under the mouse
// and whether the camera holds this table follow every change.
void LumeyeGUI::updateLutImage()
{
    const LutModel& model = tableModel();
    if (model.frameVersion() != shownFrameVersion) {
        shownFrameVersion = model.frameVersion();
        showCameraImage();
    }
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    model.renderOverlay(image);
    ui.overlayImage->setPixmap(QPixmap::fromImage(image));
    showClassCoverage();
    refreshReadOut();
    cameraTable->compareWith(model.lutData());
}

// The colour under the mouse, and its YCrCb, in the status line.
void LumeyeGUI::camImageMouseMoved(QMouseEvent* event)
{
    QRgb color;
    if (!imageColorAt(ui.originalImage, event, &color))
        return;
    int y, cr, cb;
    rgbToYCrCb(qRed(color), qGreen(color), qBlue(color), &y, &cr, &cb);
    char text[64];
    std::snprintf(text, sizeof text, "RBG (%d,%d,%d) -> YCrCb (%d,%d,%d)", qRed(color), qGreen(color), qBlue(color),
                  y, cr, cb);
    ui.status->setText(QString::fromLatin1(text));
}

// A click on the image adds that pixel's cell to the current class. The
// image shows exact cell colours, so the pick always finds a cell; picks from
// the image never interpolate. The status line says whether a cell changed.
void LumeyeGUI::camImageMouseReleased(QMouseEvent* event)
{
    QRgb color;
    if (!imageColorAt(ui.originalImage, event, &color))
        return;
    table->editAs(tr("Pick"), [this, color] {
        tableModel().addColor(qRed(color), qGreen(color), qBlue(color), ui.lutView->currentClass, false);
    });
    noteTrainingEdit();
}

void LumeyeGUI::saveLutClicked()
{
    table->save();
}

void LumeyeGUI::loadLutClicked()
{
    table->load();
}
