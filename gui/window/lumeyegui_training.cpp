// Training a colour: a rectangle dragged over the camera image or the
// overlay adds the cells of all its pixels to the current class (with
// Shift, takes them out of it) as one undo step, and the line under the
// status line tells what is under the mouse: the camera pixel with its
// colour, cell and class, or the 3-D view's cell with its pixel count.
#include "lumeyegui.h"

#include "readout.h"
#include "tabledocument.h"

namespace {
QString pixelsText(int count)
{
    return count == 1 ? QStringLiteral("1 pixel") : QStringLiteral("%1 pixels").arg(count);
}
}  // namespace

void LumeyeGUI::setUpTraining()
{
    for (PixelImageView* view : {static_cast<PixelImageView*>(ui.originalImage), ui.overlayImage}) {
        view->setDragSelect(true);
        // The overlay reports the mouse only while a button is held unless
        // it tracks; the camera image always does.
        view->setMouseTracking(true);
        connect(view, &PixelImageView::rectangleSelected, this, &LumeyeGUI::selectRectangle);
        connect(view, &PixelImageView::pixelHovered, this, &LumeyeGUI::showPixelReadOut);
        connect(view, &PixelImageView::hoverEnded, this, [this] { chrome->showReadOut(QString()); });
    }
    connect(ui.lutView, &LUTView::cellHovered, this, &LumeyeGUI::showCellReadOut);
}

// "Add 412 pixels to Color 2", "Remove 37 pixels from Color 2": the pixels
// whose cells the drag edited. A drag that changes nothing makes no step.
void LumeyeGUI::selectRectangle(const QRect& pixels, bool remove)
{
    const int colorClass = ui.lutView->currentClass;
    const QString name = defaultClassName(colorClass);
    QString done;
    table->editNamedAfter([&] {
        if (remove) {
            const LUTView::SelectionEdit edit = ui.lutView->removeRectangle(pixels, colorClass);
            done = QStringLiteral("Remove %1 from %2").arg(pixelsText(edit.pixels), name);
        } else {
            const LUTView::SelectionEdit edit = ui.lutView->addRectangle(pixels, colorClass);
            done = QStringLiteral("Add %1 to %2").arg(pixelsText(edit.pixels), name);
        }
        return done;
    });
    ui.status->setText(done);
}

void LumeyeGUI::showPixelReadOut(const QPoint& pixel)
{
    chrome->showReadOut(pixelReadOut(*ui.lutView, pixel));
}

void LumeyeGUI::showCellReadOut(int cell)
{
    chrome->showReadOut(cellReadOut(*ui.lutView, cell));
}
