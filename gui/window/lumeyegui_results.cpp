// The camera's own image processing: it finds colour regions, a coarse
// colour grid or the GVG edge field, and the window draws the result over
// the last frame it captured.
#include "lumeyegui.h"

#include "datalink.h"
#include "resultdrawing.h"

#include <cstring>

namespace {
const int MESSAGE_SIZE = 1024;

// The last captured frame as the picture to draw on.
QImage baseImage(const LUTView& view)
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    view.renderFrame(image);
    return image;
}

}  // namespace

void LumeyeGUI::regionResults()
{
    if (!link)
        return;
    LinkBusy busy(this);
    char message[MESSAGE_SIZE] = "msg:";
    const QImage image = baseImage(*ui.lutView);
    RegionTable table;
    std::memset(&table, 0, sizeof table);
    const bool ok = link->readRegions(&table, message, sizeof message);
    if (ok) {
        QPixmap pixmap = QPixmap::fromImage(image);
        drawRegions(pixmap, table, *ui.lutView);
        ui.resultImage->setPixmap(pixmap);
        showRegionTable(table);
    }
    // The link's text, on failure as on success.
    ui.status->setText(QString::fromLatin1(message));
}

void LumeyeGUI::gridingResults()
{
    if (!link)
        return;
    LinkBusy busy(this);
    char message[MESSAGE_SIZE] = " ";
    const QImage image = baseImage(*ui.lutView);
    GridResult grid;
    std::memset(&grid, 0, sizeof grid);
    if (!link->readGriding(&grid, message, sizeof message)) {
        ui.status->setText(QStringLiteral("Error Reading Grid"));
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    drawGrid(pixmap, grid, *ui.lutView);
    ui.resultImage->setPixmap(pixmap);
    clearRegionTable();
    ui.status->setText(QString::fromLatin1(message));
}

void LumeyeGUI::GVGResults()
{
    if (!link)
        return;
    LinkBusy busy(this);
    char message[MESSAGE_SIZE] = " ";
    const QImage image = baseImage(*ui.lutView);
    GvgResult gvg;
    std::memset(&gvg, 0, sizeof gvg);
    if (!link->readGVG(&gvg, message, sizeof message)) {
        ui.status->setText(QStringLiteral("Error Reading GVG"));
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    drawGvg(pixmap, gvg);
    ui.resultImage->setPixmap(pixmap);
    clearRegionTable();
    ui.status->setText(QString::fromLatin1(message));
}
