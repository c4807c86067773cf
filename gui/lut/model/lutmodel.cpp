#include "lutmodel.h"

#include "lutcolor.h"

#include <QImage>
#include <QPoint>

#include <cstring>

namespace {
const unsigned char MARK = 0x80;  // top bit: entry already handled in this pass

bool isClass(int value)
{
    return value >= 0 && value < LutModel::CLASS_COUNT;
}

// The 160 x 120 ARGB32 image to paint a frame into, made so if it is not.
QRgb* framePixels(QImage& image, int* stride)
{
    if (image.size() != QSize(FRAME_WIDTH, FRAME_HEIGHT) || image.format() != QImage::Format_ARGB32)
        image = QImage(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    *stride = image.bytesPerLine() / static_cast<int>(sizeof(QRgb));
    return reinterpret_cast<QRgb*>(image.bits());
}
}  // namespace

LutModel::LutModel(QObject* parent) : QObject(parent)
{
    std::memset(lut, 0, sizeof lut);
    std::memset(frame, 0, sizeof frame);
    const Qt::GlobalColor colors[CLASS_COUNT] = {Qt::black,       Qt::cyan,  Qt::red,  Qt::darkYellow,
                                                 Qt::darkMagenta, Qt::white, Qt::blue, Qt::green};
    for (int i = 0; i < CLASS_COUNT; ++i)
        classColors[i] = QColor(colors[i]);
    // Values 8..255 are no class: their colours stay invalid and draw black.
    for (int i = 0; i < 256; ++i)
        classRgbs[i] = classColors[i].isValid() ? classColors[i].rgb() : qRgb(0, 0, 0);
    countCells();
}

QColor LutModel::classColor(int colorClass) const
{
    if (colorClass < 0 || colorClass > 255)
        return QColor();
    return classColors[colorClass];
}

void LutModel::tableEdited()
{
    emit changed();
    emit edited();
}

void LutModel::addColor(int red, int green, int blue, int colorClass, bool interpolate)
{
    if (!isClass(colorClass))
        return;
    // Black is the 3-D view's background, not a pick.
    if (red == 0 && green == 0 && blue == 0)
        return;
    const bool inRange = red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    const int cell = inRange ? firstCellWithColor(qRgb(red, green, blue)) : -1;
    if (cell >= 0) {
        if (colorClass != 0 && interpolate)
            interpolateTowards(cell, colorClass);
        lut[cell] = static_cast<unsigned char>(colorClass);
    }
    // A colour no cell has changes nothing, and is told all the same.
    tableEdited();
}

// Draws a line of the class from the picked cell towards every cell that
// already holds it, marking the cells passed with the top bit so that they do
// not become line ends themselves later in the same pass.
void LutModel::interpolateTowards(int cell, int colorClass)
{
    const int ny = cell >> 8, ncr = (cell >> 4) & 0x0F, ncb = cell & 0x0F;
    const unsigned char marked = static_cast<unsigned char>(colorClass + MARK);
    for (int end = 0; end < LUT_SIZE; ++end) {
        if (lut[end] != colorClass)
            continue;
        const int dy = (end >> 8) - ny, dcr = ((end >> 4) & 0x0F) - ncr, dcb = (end & 0x0F) - ncb;
        // Positions in sixteenths of a cell, starting at the picked cell's
        // centre; 16 steps reach the end cell's centre, which is not marked.
        int py = 16 * ny + 8, pcr = 16 * ncr + 8, pcb = 16 * ncb + 8;
        for (int step = 0; step < 16; ++step) {
            lut[lutIndex(py / 16, pcr / 16, pcb / 16)] = marked;
            py += dy;
            pcr += dcr;
            pcb += dcb;
        }
    }
    clearMarks();
}

void LutModel::clearMarks()
{
    for (unsigned char& entry : lut)
        entry &= static_cast<unsigned char>(~MARK);
}

void LutModel::clearLut()
{
    std::memset(lut, 0, sizeof lut);
    tableEdited();
}

void LutModel::clearClass(int colorClass)
{
    if (!isClass(colorClass))
        return;
    for (unsigned char& entry : lut)
        if (entry == colorClass)
            entry = 0;
    tableEdited();
}

void LutModel::exchangeClasses(int a, int b)
{
    if (!isClass(a) || !isClass(b))
        return;
    // Marked in one pass so that a swapped entry is not swapped back.
    for (unsigned char& entry : lut) {
        if (entry == a)
            entry = static_cast<unsigned char>(b + MARK);
        else if (entry == b)
            entry = static_cast<unsigned char>(a + MARK);
    }
    clearMarks();
    tableEdited();
}

LutModel::SelectionEdit LutModel::addRectangle(const QRect& pixels, int colorClass)
{
    return editRectangle(pixels, colorClass, false);
}

LutModel::SelectionEdit LutModel::removeRectangle(const QRect& pixels, int colorClass)
{
    return editRectangle(pixels, colorClass, true);
}

// One scan of the frame: the running chroma makes each pixel's cell depend
// on the pixel before it, so the rectangle is picked out of the whole scan.
// A cell is edited at its first pixel in the rectangle; its later pixels
// only count.
LutModel::SelectionEdit LutModel::editRectangle(const QRect& pixels, int colorClass, bool remove)
{
    SelectionEdit edit;
    const QRect inside = pixels.intersected(QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT));
    if (!isClass(colorClass) || inside.isEmpty())
        return edit;
    const unsigned char value = static_cast<unsigned char>(colorClass);
    bool done[LUT_SIZE] = {};
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        if (!inside.contains(x, y))
            return;
        if (!done[cell]) {
            if (remove && lut[cell] != value)
                return;
            done[cell] = true;
            lut[cell] = remove ? 0 : value;
            ++edit.cells;
        }
        ++edit.pixels;
    });
    tableEdited();
    return edit;
}

void LutModel::setTable(const unsigned char* table)
{
    std::memcpy(lut, table, LUT_SIZE);
    tableWritten();
}

void LutModel::setFrame(const unsigned char* frameBytes)
{
    std::memcpy(frame, frameBytes, FRAME_SIZE);
    frameWritten();
}

void LutModel::tableWritten()
{
    emit changed();
}

void LutModel::frameWritten()
{
    ++frameVersion_;
    countCells();
    emit changed();
}

void LutModel::countCells()
{
    std::memset(cellCounts, 0, sizeof cellCounts);
    forEachFrameCell(frame, [this](int, int, int cell) { ++cellCounts[cell]; });
}

std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> LutModel::classCoverage() const
{
    std::array<ClassCoverage, CLASS_COUNT> coverage{};
    for (const unsigned char entry : lut)
        if (entry < CLASS_COUNT)
            ++coverage[entry].cells;
    forEachFrameCell(frame, [&](int, int, int cell) {
        const unsigned char entry = lut[cell];
        if (entry < CLASS_COUNT)
            ++coverage[entry].pixels;
    });
    for (ClassCoverage& one : coverage)
        one.share = static_cast<double>(one.pixels) / FRAME_SIZE;
    return coverage;
}

int LutModel::frameCellAt(const QPoint& pixel) const
{
    int found = -1;
    if (!QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT).contains(pixel))
        return found;
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        if (x == pixel.x() && y == pixel.y())
            found = cell;
    });
    return found;
}

int LutModel::cellPixelCount(int cell) const
{
    return cell >= 0 && cell < LUT_SIZE ? cellCounts[cell] : 0;
}

void LutModel::renderFrame(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) { pixels[y * stride + x] = cellColors[cell]; });
}

void LutModel::renderOverlay(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) {
        const unsigned char value = lut[cell];
        pixels[y * stride + x] = value == 0 ? cellColors[cell] : classRgbs[value];
    });
}
