// The window's colour table slots: choosing the class, picking colours off
// the captured image, erasing and exchanging classes, the LUT overlay, and
// LUT files.
#include "lumeyegui.h"

#include "lutcolor.h"
#include "lutfile.h"
#include "tablehistory.h"
#include "userfile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>

#include <cstdio>
#include <cstring>

namespace {
// The colour of the shown camera image under the mouse. False before the
// first capture (no image) and outside the 160 x 120 image: the label can be
// larger than its image. The view maps the position to the camera pixel at
// its zoom, the same pixel at every zoom.
bool imageColorAt(const CamImageView* view, const QMouseEvent* event, QRgb* color)
{
    const QPixmap image = view->pixmap(Qt::ReturnByValue);
    QPoint pixel;
    if (image.isNull() || !view->imagePixelAt(event->localPos(), &pixel) || !image.rect().contains(pixel))
        return false;
    *color = image.copy(pixel.x(), pixel.y(), 1, 1).toImage().pixel(0, 0);
    return true;
}

}  // namespace

void LumeyeGUI::colorRadioClicked(int id)
{
    ui.lutView->currentClass = id;
}

void LumeyeGUI::toggleInterpolate(bool checked)
{
    ui.lutView->interpolate = checked;
}

void LumeyeGUI::lutErase()
{
    editTableAs(tr("Erase LUT"), [this] { ui.lutView->clearLut(); });
}

void LumeyeGUI::eraseColor()
{
    editTableAs(tr("Erase Color"), [this] { ui.lutView->clearClass(ui.lutView->currentClass); });
}

// Swaps the current class with the one chosen in the combo box; the
// background takes part in no exchange.
void LumeyeGUI::exchangeColor()
{
    const int current = ui.lutView->currentClass;
    if (current == 0)
        return;
    const int other = ui.colorCombo->currentIndex();
    if (other == 0)
        return;
    editTableAs(tr("Exchange Color"), [this, current, other] { ui.lutView->exchangeClasses(current, other); });
}

// Every change of the table ends here (through lutChanged(), or directly
// after a load, a read-back or a capture), so the class counts follow too.
void LumeyeGUI::updateLutImage()
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    ui.lutView->renderOverlay(image);
    ui.overlayImage->setPixmap(QPixmap::fromImage(image));
    updateClassCounts();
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
// the image never interpolate.
void LumeyeGUI::camImageMouseReleased(QMouseEvent* event)
{
    QRgb color;
    if (!imageColorAt(ui.originalImage, event, &color))
        return;
    ui.lutView->addColor(qRed(color), qGreen(color), qBlue(color), ui.lutView->currentClass, false);
}

// The name to save under: the type's extension is added when the typed
// name has none (a device or FIFO is written as named). The dialog asked
// about replacing the name as typed, so the name with the extension is
// asked about here. Empty when the user declines.
QString LumeyeGUI::savingName(QString fileName, const QString& suffix, const QString& caption)
{
    const QFileInfo typed(fileName);
    const bool inPlace = typed.exists() && !typed.isFile() && !typed.isDir();
    if (!typed.suffix().isEmpty() || inPlace)
        return fileName;
    if (fileName.endsWith('.'))
        fileName.chop(1);
    fileName += '.' + suffix;
    const QFileInfo named(fileName);
    if (named.exists() &&
        QMessageBox::question(this, caption, tr("%1 already exists.\nDo you want to replace it?").arg(named.fileName()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return QString();
    return fileName;
}

// The dialogs start in the folder of the last file saved or loaded. A
// cancelled dialog changes nothing and says nothing. Only a regular file
// keeps the table: a save to a device or FIFO leaves the table unsaved.
void LumeyeGUI::saveLutClicked()
{
    const QString typed =
        QFileDialog::getSaveFileName(this, tr("Save LUT"), lastFolder(LUT_SAVE_FOLDER), tr("LUT files (*.lut)"));
    if (typed.isEmpty())
        return;
    const QString fileName = savingName(typed, QStringLiteral("lut"), tr("Save LUT"));
    if (fileName.isEmpty())
        return;
    QString why;
    if (!writeLutFile(fileName, ui.lutView->lutData(), false, &why)) {
        ui.status->setText(QStringLiteral("Error Saving LUT: ") + QFileInfo(fileName).fileName() + ' ' + why);
        return;
    }
    ui.status->setText(QStringLiteral("LUT Saved Successfully"));
    if (QFileInfo(fileName).isFile()) {
        rememberFolder(LUT_SAVE_FOLDER, fileName);
        tableMatchesFile(fileName);
    }
}

// The file is read and checked whole before the table changes: a file of
// any size but 4096 bytes, or no regular file, leaves the table, its
// history, the title and the remembered folder as they were.
void LumeyeGUI::loadLutClicked()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Load LUT"), lastFolder(LUT_LOAD_FOLDER), tr("LUT files (*.lut)"));
    if (fileName.isEmpty())
        return;
    unsigned char table[LUT_SIZE];
    QString why;
    if (!readLutFile(fileName, table, &why)) {
        ui.status->setText(QStringLiteral("Error Loading LUT: ") + QFileInfo(fileName).fileName() + ' ' + why);
        return;
    }
    std::memcpy(ui.lutView->lutData(), table, LUT_SIZE);
    rememberFolder(LUT_LOAD_FOLDER, fileName);
    history->record(tr("Load LUT"));
    tableMatchesFile(fileName);
    QString loaded = QStringLiteral("LUT Loaded Successfully");
    // Kept as they are (the camera and older files may hold them); they
    // draw black and belong to no class.
    const int unclassified = entriesWithoutClass(table);
    if (unclassified == 1)
        loaded += QStringLiteral("; 1 cell holds a value of 8..255 (no colour class), kept as it is");
    else if (unclassified > 1)
        loaded += QStringLiteral("; %1 cells hold values of 8..255 (no colour class), kept as they are")
                      .arg(QString::fromStdString(groupedNumber(unclassified)));
    ui.status->setText(loaded);
    // The table was written directly, without lutChanged(): redraw both views.
    ui.lutView->renderLut();
    updateLutImage();
}
