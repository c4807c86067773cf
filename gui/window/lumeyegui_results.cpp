// The camera's own image processing: it finds colour regions, a coarse
// colour grid or the GVG edge field, and the window draws the result over a
// picture. Where a picture takes under half a second on the link, the
// camera session takes one right after the result, and the result is drawn
// on it (it is the window's newest picture too); elsewhere the result is
// drawn on the picture shown, and the note beside it says how much older
// that picture is. While the stream runs with Live results on, the regions
// come after every picture and are drawn on it. The camera's work and the
// reads run in the camera session's thread; Cancel stops the wait for the
// result.
#include "lumeyegui.h"

#include "lutcolor.h"
#include "lutmodel.h"
#include "resultdrawing.h"
#include "resultnote.h"
#include "shownpicture.h"

namespace {
// The frame shown, as the picture to draw on.
QPixmap basePicture(const LutModel& model)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    model.renderFrame(image);
    return QPixmap::fromImage(image);
}

// A frame other than the one shown, painted as the camera image paints its
// own.
QPixmap framePicture(const QByteArray& frame)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.constData()),
                     [&](int x, int y, int cell) { image.setPixel(x, y, cellColors[cell]); });
    return QPixmap::fromImage(image);
}
}  // namespace

QPixmap LumeyeGUI::resultBase(const QByteArray& picture, QString* note)
{
    if (picture.size() != FRAME_SIZE) {
        *note = pictures->ageBeforeResults();
        return basePicture(tableModel());
    }
    pictures->fromCamera(picture);
    *note = tr("picture taken right after these results");
    return framePicture(picture);
}

void LumeyeGUI::showResult(const QPixmap& drawn, const QString& note)
{
    ui.resultImage->setPixmap(drawn);
    resultNote->showText(note);
}

void LumeyeGUI::regionResults()
{
    if (link)
        session->readRegions(QByteArrayLiteral("msg:"));
}

// The link's text, on failure as on success.
void LumeyeGUI::regionsRead(const CameraOutcome& outcome, const RegionTable& table, const QString& message,
                            const QByteArray& picture)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Region cancelled"));
        return;
    }
    if (outcome.ok) {
        QString note;
        QPixmap pixmap = resultBase(picture, &note);
        drawRegions(pixmap, table, tableModel());
        showResult(pixmap, note);
        chrome->showRegionTable(table);
    }
    if (!outcome.lost)
        ui.status->setText(message);
}

// Live results: the regions over the picture of the stream taken just
// before them. A failed read is noted beside the table, which keeps the
// last regions found; the status line is left to the user's work.
void LumeyeGUI::liveRegionsRead(const CameraOutcome& outcome, const RegionTable& table, const QByteArray& frame)
{
    if (outcome.cancelled || !ui.liveResults->isChecked())
        return;
    resultNote->liveResult(outcome.ok);
    if (!outcome.ok)
        return;
    QPixmap pixmap = framePicture(frame);
    drawRegions(pixmap, table, tableModel());
    ui.resultImage->setPixmap(pixmap);
    chrome->showRegionTable(table);
}

void LumeyeGUI::gridingResults()
{
    if (link)
        session->readGrid();
}

// The grid and GVG reads leave the message as it was: one space.
void LumeyeGUI::gridRead(const CameraOutcome& outcome, const GridResult& grid, const QByteArray& picture)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Gridding cancelled"));
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Reading Grid"));
    } else {
        QString note;
        QPixmap pixmap = resultBase(picture, &note);
        drawGrid(pixmap, grid, tableModel());
        showResult(pixmap, note);
        chrome->clearRegionTable();
        ui.status->setText(QStringLiteral(" "));
    }
}

void LumeyeGUI::GVGResults()
{
    if (link)
        session->readGvg();
}

void LumeyeGUI::gvgRead(const CameraOutcome& outcome, const GvgResult& gvg, const QByteArray& picture)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("GVG cancelled"));
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Reading GVG"));
    } else {
        QString note;
        QPixmap pixmap = resultBase(picture, &note);
        drawGvg(pixmap, gvg);
        showResult(pixmap, note);
        chrome->clearRegionTable();
        ui.status->setText(QStringLiteral(" "));
    }
}
