#include "resultdrawing.h"

#include "lutmodel.h"

#include <QPainter>
#include <QPen>

namespace {
const int GRID_ROWS = 24;
const int GRID_COLUMNS = 32;
const int GRID_CELL = 5;
const int GVG_ROWS = 15;
const int GVG_COLUMNS = 20;
const int GVG_CELL = 8;

// The outline of the rectangle whose corner pixels are (left, top) and
// (right, bottom), both inclusive. The painter draws nothing for a rectangle
// of size 0 x 0, which here is the single pixel at its corner. A right edge
// left of the left edge is handed to the painter as it is.
void drawOutline(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right == left && bottom == top)
        painter.drawPoint(left, top);
    else
        painter.drawRect(left, top, right - left, bottom - top);
}

void drawRegionShapes(QPainter& painter, const RegionTable& table, const LutModel& model)
{
    for (int k = 1; k < 16; ++k) {
        const RegionRecord& region = table.entry[k];
        if (region.tag == 0)
            continue;
        QPen pen = painter.pen();
        pen.setColor(model.classColor(region.color));
        painter.setPen(pen);
        drawOutline(painter, region.minX, region.minY, region.maxX - 1, region.maxY - 1);
    }
}

// A cell's high nibble n sizes a square around the cell's centre (n / 3
// pixels wide); its low nibble is the colour class. Row 0 and column 0 are
// not drawn. Sizes 1 and 2 give a square of width 0 minus one, handed to
// the painter as it is.
void drawGridShapes(QPainter& painter, const GridResult& grid, const LutModel& model)
{
    for (int r = 1; r < GRID_ROWS; ++r) {
        for (int c = 1; c < GRID_COLUMNS; ++c) {
            const int cell = grid.cell[GRID_COLUMNS * r + c];
            const int n = cell >> 4;
            if (n == 0)
                continue;
            QPen pen = painter.pen();
            pen.setColor(model.classColor(cell & 0x0F));
            painter.setPen(pen);
            const int left = GRID_CELL * c + 3 - n / 6;
            const int top = GRID_CELL * r + 3 - n / 6;
            drawOutline(painter, left, top, left + n / 3 - 1, top + n / 3 - 1);
        }
    }
}

// Offset of the dot (ex, ey) and direction of the line (dx, dy) for each of
// the eight directions d; the offset is m * (dy, -dx), across the line.
struct GvgDirection {
    int ex, ey, dx, dy;  // ex, ey in units of m
};
const GvgDirection GVG_DIRECTIONS[8] = {
    {1, 0, 0, 1}, {1, 1, -1, 1}, {0, 1, -1, 0}, {-1, 1, -1, -1},
    {-1, 0, 0, -1}, {-1, -1, 1, -1}, {0, -1, 1, 0}, {1, -1, 1, 1},
};

// A cell byte with both top bits 0, or with bits 3 to 5 zero, holds no edge.
// Otherwise bits 3 to 5 less 4 displace a red dot across the direction in the
// low three bits, and a green line leaves the dot along that direction.
void drawGvgShapes(QPainter& painter, const GvgResult& gvg)
{
    for (int i = 0; i < GVG_ROWS; ++i) {
        for (int j = 0; j < GVG_COLUMNS; ++j) {
            const int b = gvg.cell[GVG_COLUMNS * i + j];
            const int offset = (b >> 3) & 7;
            if (b < 64 || offset == 0)
                continue;
            const int m = offset - 4;
            const GvgDirection& d = GVG_DIRECTIONS[b & 7];
            const int x = GVG_CELL * j + m * d.ex;
            const int y = GVG_CELL * i + m * d.ey;
            QPen pen = painter.pen();
            pen.setColor(Qt::red);
            painter.setPen(pen);
            painter.drawEllipse(x + 3, y + 3, 1, 1);  // the 2 x 2 pixels from (x + 3, y + 3)
            pen.setColor(Qt::green);
            painter.setPen(pen);
            painter.drawLine(x + 4, y + 4, x + 4 + 4 * d.dx, y + 4 + 4 * d.dy);
        }
    }
}

QPen resultPen()
{
    return QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
}  // namespace

void drawRegions(QPaintDevice& picture, const RegionTable& table, const LutModel& model)
{
    QPainter painter(&picture);
    painter.setPen(resultPen());
    drawRegionShapes(painter, table, model);
}

void drawGrid(QPaintDevice& picture, const GridResult& grid, const LutModel& model)
{
    QPainter painter(&picture);
    painter.setPen(resultPen());
    drawGridShapes(painter, grid, model);
}

void drawGvg(QPaintDevice& picture, const GvgResult& gvg)
{
    QPainter painter(&picture);
    painter.setPen(resultPen());
    drawGvgShapes(painter, gvg);
}
