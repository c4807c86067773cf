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

// What a drag that changed no cell says: "No change: the 81 pixels are
// Background already", or for a removal from a class none of them is in,
// "No change: none of the 81 pixels is Color 2".
QString unchangedText(const QRect& pixels, bool noneInClass, const QString& className)
{
    const QRect inside = pixels.intersected(QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT));
    const int count = inside.width() * inside.height();
    if (noneInClass)
        return count == 1 ? QStringLiteral("No change: the pixel is not %1").arg(className)
                          : QStringLiteral("No change: none of the %1 is %2").arg(pixelsText(count), className);
    return count == 1 ? QStringLiteral("No change: the pixel is %1 already").arg(className)
                      : QStringLiteral("No change: the %1 are %2 already").arg(pixelsText(count), className);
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
        connect(view, &PixelImageView::hoverEnded, this, &LumeyeGUI::endPixelReadOut);
    }
    connect(ui.lutView, &LUTView::cellHovered, this, &LumeyeGUI::showCellReadOut);
}

// "Add 412 pixels to Color 2", "Remove 37 pixels from Color 2": the pixels
// whose cells the drag edited. A drag that changes nothing makes no step
// and says so instead.
void LumeyeGUI::selectRectangle(const QRect& pixels, bool remove)
{
    const int colorClass = ui.lutView->currentClass;
    const QString name = defaultClassName(colorClass);
    LutModel::SelectionEdit edit;
    QString done;
    const int changed = table->editNamedAfter([&] {
        edit = remove ? tableModel().removeRectangle(pixels, colorClass) : tableModel().addRectangle(pixels, colorClass);
        done = remove ? QStringLiteral("Remove %1 from %2") : QStringLiteral("Add %1 to %2");
        done = done.arg(pixelsText(edit.pixels), name);
        return done;
    });
    ui.status->setText(changed > 0 ? done : unchangedText(pixels, remove && edit.pixels == 0, name));
    noteTrainingEdit();
}

// The read-out names what is under the mouse as it is now: the pixel or
// cell is kept, so that a new picture or a change of the table updates the
// line at once (refreshReadOut), without waiting for the mouse to move.
void LumeyeGUI::showPixelReadOut(const QPoint& pixel)
{
    hoveredPixel = pixel;
    hoveredCell = -1;
    refreshReadOut();
}

void LumeyeGUI::showCellReadOut(int cell)
{
    hoveredCell = cell;
    hoveredPixel = QPoint(-1, -1);
    refreshReadOut();
}

void LumeyeGUI::endPixelReadOut()
{
    hoveredPixel = QPoint(-1, -1);
    refreshReadOut();
}

void LumeyeGUI::refreshReadOut()
{
    if (hoveredPixel.x() >= 0)
        chrome->showReadOut(pixelReadOut(tableModel(), hoveredPixel));
    else if (hoveredCell >= 0)
        chrome->showReadOut(cellReadOut(tableModel(), hoveredCell));
    else
        chrome->showReadOut(QString());
}
