// The camera's own image processing: it finds colour regions, a coarse
// colour grid or the GVG edge field, and the window draws the result over
// the last frame it captured. The camera's work and the reads run in the
// camera session's thread; Cancel stops the wait for the result.
#include "lumeyegui.h"

#include "resultdrawing.h"

namespace {
// The last captured frame as the picture to draw on.
QPixmap basePicture(const LUTView& view)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    view.renderFrame(image);
    return QPixmap::fromImage(image);
}
}  // namespace

void LumeyeGUI::regionResults()
{
    if (link)
        session->readRegions(QByteArrayLiteral("msg:"));
}

// The link's text, on failure as on success.
void LumeyeGUI::regionsRead(const CameraOutcome& outcome, const RegionTable& table, const QString& message)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Region cancelled"));
        return;
    }
    if (outcome.ok) {
        QPixmap pixmap = basePicture(*ui.lutView);
        drawRegions(pixmap, table, *ui.lutView);
        ui.resultImage->setPixmap(pixmap);
        chrome->showRegionTable(table);
    }
    if (!outcome.lost)
        ui.status->setText(message);
}

void LumeyeGUI::gridingResults()
{
    if (link)
        session->readGrid();
}

// The grid and GVG reads leave the message as it was: one space.
void LumeyeGUI::gridRead(const CameraOutcome& outcome, const GridResult& grid)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Gridding cancelled"));
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Reading Grid"));
    } else {
        QPixmap pixmap = basePicture(*ui.lutView);
        drawGrid(pixmap, grid, *ui.lutView);
        ui.resultImage->setPixmap(pixmap);
        chrome->clearRegionTable();
        ui.status->setText(QStringLiteral(" "));
    }
}

void LumeyeGUI::GVGResults()
{
    if (link)
        session->readGvg();
}

void LumeyeGUI::gvgRead(const CameraOutcome& outcome, const GvgResult& gvg)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("GVG cancelled"));
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Reading GVG"));
    } else {
        QPixmap pixmap = basePicture(*ui.lutView);
        drawGvg(pixmap, gvg);
        ui.resultImage->setPixmap(pixmap);
        chrome->clearRegionTable();
        ui.status->setText(QStringLiteral(" "));
    }
}
