// Training a colour. A rectangle dragged over the camera image or the
// overlay teaches the current class the object under it, not the whole box
// (teaching.h), over every frame of a clip open; with Alt it adds the cells
// of all its pixels, as the plain drag always did, and with Shift it takes
// them out of the class. While the button is held the overlay shows what a
// release would give, and the line under the status line how much of the
// picture the class would then cover. The class's tolerance slider widens
// or narrows what its drags taught, previewed while it moves. Each is one
// undo step. Otherwise that line tells what is under the mouse: the camera
// pixel with its colour, cell and class, or the 3-D view's cell with its
// pixel count.
#include "lumeyegui.h"

#include "lutmodel.h"
#include "openclip.h"
#include "readout.h"
#include "tabledocument.h"

#include <QTimer>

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

// A move of the tolerance by the keys or the wheel counts as settled once
// no other came for this long; a drag of the slider settles on release.
const int TOLERANCE_SETTLE_MS = 600;

// A class covering more than this share of the picture has leaked into
// the background.
const double WIDE_SHARE = 0.2;

// "Tolerance 60 for Color 1: 14 cells, 2 cells out; 3 cells left to
// Color 2": what moving the slider did, in the words of a teach.
QString toleranceText(int colorClass, int tolerance, const TeachChange& change)
{
    const QString name = defaultClassName(colorClass);
    QString text = teachSummary(colorClass, change);
    text.replace(0, QStringLiteral("Teach %1").arg(name).size(), QStringLiteral("Tolerance %1 for %2").arg(tolerance).arg(name));
    return text;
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
        connect(view, &PixelImageView::dragChanged, this, &LumeyeGUI::previewDrag);
        connect(view, &PixelImageView::pixelHovered, this, &LumeyeGUI::showPixelReadOut);
        connect(view, &PixelImageView::hoverEnded, this, &LumeyeGUI::endPixelReadOut);
    }
    connect(ui.lutView, &LUTView::cellHovered, this, &LumeyeGUI::showCellReadOut);

    toleranceSettle = new QTimer(this);
    toleranceSettle->setSingleShot(true);
    toleranceSettle->setInterval(TOLERANCE_SETTLE_MS);
    connect(toleranceSettle, &QTimer::timeout, this, &LumeyeGUI::settleTolerance);
    connect(ui.teachTolerance, &QSlider::valueChanged, this, &LumeyeGUI::toleranceMoved);
    connect(ui.teachTolerance, &QSlider::sliderReleased, this, &LumeyeGUI::settleTolerance);
    // An undo or redo brings another tolerance and other lessons back.
    connect(&tableModel(), &LutModel::changed, this, &LumeyeGUI::showTolerance);
    connect(table, &TableDocument::editTold, this, &LumeyeGUI::noteWideClasses);
    showTolerance();
}

// What the drag teaches: the frame shown, or every frame of a clip open.
QByteArray LumeyeGUI::framesTaught() const
{
    if (clip->isOpen())
        return clip->frames();
    return QByteArray(reinterpret_cast<const char*>(tableModel().frameData()), FRAME_SIZE);
}

// A plain drag teaches the object; Alt takes every pixel's cell and Shift
// takes the cells out, on the frame shown, as the drag always did; so does
// a drag with Background, which is never taught (it is where the colours of
// no class stay).
void LumeyeGUI::selectRectangle(const QRect& pixels, bool remove, bool exact)
{
    endPreview();
    const int colorClass = ui.lutView->currentClass;
    if (remove || exact || colorClass == 0)
        editRectangle(pixels, colorClass, remove);
    else
        teachRectangle(pixels, colorClass);
    noteTrainingEdit();
    noteWideClasses();
}

// "Add 412 pixels to Color 2", "Remove 37 pixels from Color 2": the pixels
// whose cells the drag edited. A drag that changes nothing makes no step
// and says so instead.
void LumeyeGUI::editRectangle(const QRect& pixels, int colorClass, bool remove)
{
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
}

// "Teach Color 1: 14 cells; 3 cells left to Color 2".
void LumeyeGUI::teachRectangle(const QRect& pixels, int colorClass)
{
    const QByteArray frames = framesTaught();
    QString done;
    table->editNamedAfter([&] {
        done = teachSummary(colorClass, tableModel().teach(pixels, frames, colorClass));
        return done;
    });
    ui.status->setText(done);
    showTolerance();
}

// The drag under way, shown as its release would leave the overlay; a null
// rectangle ends the preview.
void LumeyeGUI::previewDrag(const QRect& pixels, bool remove, bool exact)
{
    if (pixels.isNull()) {
        endPreview();
        return;
    }
    const int colorClass = ui.lutView->currentClass;
    const LutModel& model = tableModel();
    const TeachChange change = remove || exact || colorClass == 0
                                   ? model.previewRectangle(pixels, colorClass, remove)
                                   : model.previewTeach(pixels, framesTaught(), colorClass);
    showPreview(colorClass, change, coverageSummary(colorClass, model.coverageAfter(change, colorClass, pixels)));
}

void LumeyeGUI::showPreview(int colorClass, const TeachChange& change, const QString& text)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    tableModel().renderPreview(image, colorClass, change);
    ui.overlayImage->setPixmap(QPixmap::fromImage(image));
    previewText = text;
    refreshReadOut();
}

// The overlay and the read-out show the table as it is again.
void LumeyeGUI::endPreview()
{
    if (previewText.isEmpty())
        return;
    previewText.clear();
    updateLutImage();
}

// The slider follows the class being edited: its tolerance, and off while
// no drag has taught it, saying why.
void LumeyeGUI::showTolerance()
{
    const LutModel& model = tableModel();
    const int colorClass = ui.lutView->currentClass;
    const int taught = model.hasExamples(colorClass) ? int(model.lessons()[size_t(colorClass)].examples.size()) : 0;
    if (!ui.teachTolerance->isSliderDown() && !(toleranceSettle && toleranceSettle->isActive())) {
        const QSignalBlocker quiet(ui.teachTolerance);
        ui.teachTolerance->setValue(model.tolerance(colorClass));
        ui.toleranceValue->setText(QString::number(model.tolerance(colorClass)));
    }
    if (ui.teachTolerance->isEnabled() != (taught > 0)) {
        ui.teachTolerance->setEnabled(taught > 0);
        chrome->updateControlHints();
    }
}

// While the slider moves, the overlay shows what its value would give;
// keys and the wheel settle after a pause, a drag of the slider on release.
void LumeyeGUI::toleranceMoved(int tolerance)
{
    ui.toleranceValue->setText(QString::number(tolerance));
    const int colorClass = ui.lutView->currentClass;
    const LutModel& model = tableModel();
    if (!model.hasExamples(colorClass))
        return;
    const TeachChange change = model.previewTolerance(colorClass, tolerance);
    const int pixels = model.coverageAfter(change, colorClass, QRect()).total();
    showPreview(colorClass, change,
                tr("Tolerance %1: %2 would cover %3 of the picture")
                    .arg(tolerance)
                    .arg(defaultClassName(colorClass), shareText(double(pixels) / FRAME_SIZE, pixels)));
    if (!ui.teachTolerance->isSliderDown())
        toleranceSettle->start();
}

// One undo step for where the slider settled.
void LumeyeGUI::settleTolerance()
{
    toleranceSettle->stop();
    const int colorClass = ui.lutView->currentClass;
    const int tolerance = ui.teachTolerance->value();
    endPreview();
    if (!tableModel().hasExamples(colorClass) || tolerance == tableModel().tolerance(colorClass))
        return;
    QString done;
    table->editNamedAfter([&] {
        done = toleranceText(colorClass, tolerance, tableModel().setTolerance(colorClass, tolerance));
        return done;
    });
    ui.status->setText(done);
    showTolerance();
    noteWideClasses();
}

// After an edit, a class that covers more than a fifth of the picture is
// named: it has most likely taken in the background.
void LumeyeGUI::noteWideClasses()
{
    const std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> coverage = tableModel().classCoverage();
    QStringList wide;
    for (int k = 1; k < LutModel::CLASS_COUNT; ++k)
        if (coverage[size_t(k)].share > WIDE_SHARE)
            wide << tr("%1 covers %2 of the picture").arg(defaultClassName(k), shareText(coverage[size_t(k)].share,
                                                                                       coverage[size_t(k)].pixels));
    if (wide.isEmpty())
        return;
    ui.status->setText(ui.status->text() + '\n' + wide.join(QStringLiteral(", ")) +
                       tr(", more than a fifth: Shift-drag over what it should not take (or, for what a "
                          "drag taught, lower its tolerance)."));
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
    if (!previewText.isEmpty())
        chrome->showReadOut(previewText);
    else if (hoveredPixel.x() >= 0)
        chrome->showReadOut(pixelReadOut(tableModel(), hoveredPixel));
    else if (hoveredCell >= 0)
        chrome->showReadOut(cellReadOut(tableModel(), hoveredCell));
    else
        chrome->showReadOut(QString());
}
