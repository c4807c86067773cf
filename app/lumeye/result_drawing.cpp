#include "result_drawing.h"

#include "lutview.h"

#include <QPainter>
#include <QPen>

static void preparePainter(QPainter& painter)
{
    QPen pen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

static void setPenColor(QPainter& painter, const QColor& color)
{
    QPen pen = painter.pen();
    pen.setColor(color);
    painter.setPen(pen);
}

// Outline whose inclusive corner pixels are (left, top) and (right, bottom).
// A one-pixel pen around a rectangle of width w covers w + 1 pixels; a
// rectangle that has shrunk to a line or a point is drawn as one, since the
// painter would draw nothing for it.  Corners in the wrong order go to the
// painter as they are.
static void outline(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right == left && bottom == top)
        painter.drawPoint(left, top);
    else if (right == left || bottom == top)
        painter.drawLine(left, top, right, bottom);
    else
        painter.drawRect(QRect(left, top, right - left, bottom - top));
}

void drawRegions(QImage& image, const RegionTable& table, const LUTView& view)
{
    QPainter painter(&image);
    preparePainter(painter);
    for (int k = 1; k < 16; ++k) {
        const RegionRecord& r = table.entry[k];
        if (r.tag == 0)
            continue;
        setPenColor(painter, view.classColor(r.color));
        outline(painter, r.minX, r.minY, r.maxX - 1, r.maxY - 1);
    }
}

void drawGrid(QImage& image, const GridResult& grid, const LUTView& view)
{
    QPainter painter(&image);
    preparePainter(painter);
    for (int r = 1; r < 24; ++r)
        for (int c = 1; c < 32; ++c) {
            const int cell = grid.cell[32 * r + c];
            const int n = cell >> 4;
            if (n == 0)
                continue;
            setPenColor(painter, view.classColor(cell & 0x0F));
            const int left = 5 * c + 3 - n / 6;
            const int top = 5 * r + 3 - n / 6;
            outline(painter, left, top, left + n / 3 - 1, top + n / 3 - 1);
        }
}

void drawGvg(QImage& image, const GvgResult& gvg)
{
    // Per direction d: the line's step (dx, dy); the dot is moved across it.
    static const int DX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    static const int DY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    QPainter painter(&image);
    preparePainter(painter);
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 20; ++j) {
            const int b = gvg.cell[20 * i + j];
            const int shift = (b >> 3) & 7;
            if (b < 64 || shift == 0)
                continue;
            const int m = shift - 4;
            const int d = b & 7;
            const int x = 8 * j + m * DY[d];
            const int y = 8 * i - m * DX[d];
            setPenColor(painter, Qt::red);
            painter.drawEllipse(QRect(QPoint(x + 3, y + 3), QPoint(x + 4, y + 4)));
            setPenColor(painter, Qt::green);
            painter.drawLine(x + 4, y + 4, x + 4 + 4 * DX[d], y + 4 + 4 * DY[d]);
        }
}
