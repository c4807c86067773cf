#include "lutview.h"

#include "lutcolor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {
const int VIEW_WIDTH = 500;  // the size the drawing is made for
const int VIEW_HEIGHT = 300;
const int MOVE_INTERVAL_MS = 30;   // rotation steps are taken at most this often
// A resize counts as settled once the size has stayed this long: longer
// than the steps of a resize drag, short enough not to be noticed after it.
const int SETTLE_MS = 150;
const unsigned char MARK = 0x80;   // top bit: entry already handled in this pass
const double DEGREE = 3.1415926536 / 180;

bool isClass(int value)
{
    return value >= 0 && value <= 7;
}

int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

qint64 clockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LUTView::LUTView(QWidget* parent)
    : QWidget(parent), pixmap(VIEW_WIDTH, VIEW_HEIGHT), settleTimer(new QTimer(this)),
      centre(VIEW_WIDTH / 2, VIEW_HEIGHT / 2)
{
    pixmap.fill(QColor(0xFF808080));
    settleTimer->setSingleShot(true);
    settleTimer->setInterval(SETTLE_MS);
    connect(settleTimer, &QTimer::timeout, this, &LUTView::applySize);
    currentClass = 0;
    interpolate = false;
    std::memset(lut, 0, sizeof lut);
    std::memset(frame, 0, sizeof frame);
    std::memset(cellCounts, 0, sizeof cellCounts);

    const Qt::GlobalColor colors[8] = {Qt::black,       Qt::cyan,  Qt::red,  Qt::darkYellow,
                                       Qt::darkMagenta, Qt::white, Qt::blue, Qt::green};
    for (int i = 0; i < 8; ++i)
        classColors[i] = QColor(colors[i]);
    // Values 8..255 are no class: their colours stay invalid and draw black.
    for (int i = 0; i < 256; ++i)
        classRgb[i] = classColors[i].isValid() ? classColors[i].rgb() : qRgb(0, 0, 0);
}

unsigned char* LUTView::lutData()
{
    return lut;
}

unsigned char* LUTView::frameData()
{
    return frame;
}

QColor LUTView::classColor(int colorClass) const
{
    if (colorClass < 0 || colorClass > 255)
        return QColor();
    return classColors[colorClass];
}

void LUTView::addColor(int red, int green, int blue, int colorClass, bool interpolate)
{
    if (!isClass(colorClass))
        return;
    // Black is the view's background, not a pick.
    if (red == 0 && green == 0 && blue == 0)
        return;
    const bool inRange = red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    const int cell = inRange ? firstCellWithColor(qRgb(red, green, blue)) : -1;
    if (cell < 0) {
        emit lutChanged();
        renderLut();
        return;
    }
    if (colorClass != 0 && interpolate)
        interpolateTowards(cell, colorClass);
    lut[cell] = static_cast<unsigned char>(colorClass);
    emit lutChanged();
    renderLut();
}

// Draws a line of the class from the picked cell towards every cell that
// already holds it, marking the cells passed with the top bit so that they do
// not become line ends themselves later in the same pass.
void LUTView::interpolateTowards(int cell, int colorClass)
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

void LUTView::clearMarks()
{
    for (unsigned char& entry : lut)
        entry &= static_cast<unsigned char>(~MARK);
}

void LUTView::clearLut()
{
    std::memset(lut, 0, sizeof lut);
    renderLut();
    emit lutChanged();
}

void LUTView::clearClass(int colorClass)
{
    if (!isClass(colorClass))
        return;
    for (unsigned char& entry : lut)
        if (entry == colorClass)
            entry = 0;
    renderLut();
    emit lutChanged();
}

void LUTView::exchangeClasses(int a, int b)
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
    renderLut();
    emit lutChanged();
}

// The pixels a solid 1-pixel pen draws for the outline of rect (its left
// and top edge plus the column and row just past its width and height), as
// four fills: a render draws thousands of outlines in alternating colours,
// and filling spares a pen change for each.
void LUTView::drawOutline(QPainter& painter, const QRect& rect, const QColor& color)
{
    const int w = rect.width(), h = rect.height();
    painter.fillRect(rect.x(), rect.y(), w + 1, 1, color);
    painter.fillRect(rect.x(), rect.y() + h, w + 1, 1, color);
    painter.fillRect(rect.x(), rect.y() + 1, 1, h - 1, color);
    painter.fillRect(rect.x() + w, rect.y() + 1, 1, h - 1, color);
}

void LUTView::countCells()
{
    std::memset(cellCounts, 0, sizeof cellCounts);
    forEachFrameCell(frame, [this](int, int, int cell) { ++cellCounts[cell]; });
}

void LUTView::renderLut()
{
    if (settleTimer->isActive())
        adoptSize();
    rendered = true;
    countCells();
    pixmap.fill(QColor(0xFF000000));
    QPainter painter(&pixmap);

    const float sA = static_cast<float>(std::sin(static_cast<double>(angleX)));
    const float cA = static_cast<float>(std::cos(static_cast<double>(angleX)));
    const float sB = static_cast<float>(std::sin(static_cast<double>(angleY)));
    const float cB = static_cast<float>(std::cos(static_cast<double>(angleY)));
    const QRgb* cellColors = cellColorTable();

    // Cells are drawn in index order over each other, without depth sorting.
    // At scale 1 the centre is (250, 150) and every length is as given.
    const float centreX = static_cast<float>(centre.x());
    const float centreY = static_cast<float>(centre.y());
    const int outer = scaled(5), outerSide = scaled(10), inner = scaled(2), innerSide = scaled(4);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        const int luma = 16 * (cell >> 8) - 128;
        const int cr = 16 * ((cell >> 4) & 0x0F) - 128;
        const int cb = 16 * (cell & 0x0F) - 128;
        const int sx = static_cast<int>(((cr * cB - luma * sB) * cA + cb * sA) * scale + centreX);
        const int sy = static_cast<int>((cr * sB + luma * cB) * scale + centreY);
        if (sx < 1 || sx > pixmap.width() - 1 || sy < 1 || sy > pixmap.height() - 1)
            continue;

        const QColor color = QColor::fromRgb(cellColors[cell]);
        const int count = std::min(cellCounts[cell], 20);
        if (count >= 1)
            painter.fillRect(sx - scaled(count / 4), sy - scaled(count / 4), scaled(count / 2), scaled(count / 2),
                             color);

        const unsigned char value = lut[cell];
        if (value != 0) {
            drawOutline(painter, QRect(sx - outer, sy - outer, outerSide, outerSide), QColor::fromRgb(classRgb[value]));
            drawOutline(painter, QRect(sx - inner, sy - inner, innerSide, innerSide), color);
        }
    }
    drawAxes(painter, sA, cA, sB, cB);
    painter.end();
    update();
}

// The Cr and Cb axes run through the black end of the Y axis at neutral
// chroma; the Y axis runs from white to black. Each length is scaled with
// the view; at scale 1 the sums are formed in the same order as unscaled.
void LUTView::drawAxes(QPainter& painter, float sA, float cA, float sB, float cB)
{
    QPen pen(Qt::SolidLine);
    pen.setWidth(1);
    const float s = scale;
    const int x0 = centre.x(), y0 = centre.y();

    pen.setColor(QColor(0xFF800000));
    painter.setPen(pen);
    painter.drawLine(static_cast<int>(x0 + (128 * sB - 128 * cB) * cA * s),
                     static_cast<int>(y0 - 128 * sB * s - 128 * cB * s),
                     static_cast<int>(x0 + (128 * cB + 128 * sB) * cA * s),
                     static_cast<int>(y0 + 128 * sB * s - 128 * cB * s));

    const int gx = static_cast<int>(-128 * sB * cA * s);
    const int gy = static_cast<int>(128 * cB * s);
    pen.setColor(QColor(0xFF008000));
    painter.setPen(pen);
    painter.drawLine(x0 + gx, y0 + gy, x0 - gx, y0 - gy);

    const float w = 128 * sB * cA * s + x0;
    const int by = static_cast<int>(y0 - 128 * cB * s);
    pen.setColor(QColor(0xFF000080));
    painter.setPen(pen);
    painter.drawLine(static_cast<int>(w - 128 * sA * s), by, static_cast<int>(w + 128 * sA * s), by);
}

namespace {
// The 160 x 120 ARGB32 image to paint a frame into, made so if it is not.
QRgb* framePixels(QImage& image, int* stride)
{
    if (image.size() != QSize(FRAME_WIDTH, FRAME_HEIGHT) || image.format() != QImage::Format_ARGB32)
        image = QImage(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    *stride = image.bytesPerLine() / static_cast<int>(sizeof(QRgb));
    return reinterpret_cast<QRgb*>(image.bits());
}
}  // namespace

void LUTView::renderFrame(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) { pixels[y * stride + x] = cellColors[cell]; });
}

void LUTView::renderOverlay(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) {
        const unsigned char value = lut[cell];
        pixels[y * stride + x] = value == 0 ? cellColors[cell] : classRgb[value];
    });
}

void LUTView::mousePressEvent(QMouseEvent* event)
{
    settlePendingSize();
    pressX = roundHalfUp(event->localPos().x());
    pressY = roundHalfUp(event->localPos().y());
}

// A left-button drag turns the view one degree per pixel from the press
// point. Moves closer than the interval are dropped, not queued, so a render
// per step stays affordable.
void LUTView::mouseMoveEvent(QMouseEvent* event)
{
    settlePendingSize();
    const qint64 now = clockMs();
    if (now - lastMoveTick < MOVE_INTERVAL_MS)
        return;
    lastMoveTick = now;

    const int x = roundHalfUp(event->localPos().x());
    const int y = roundHalfUp(event->localPos().y());
    if (x < 0 || x > pixmap.width() - 1 || y < 0 || y > pixmap.height() - 1)
        return;
    if (!(event->buttons() & Qt::LeftButton))
        return;

    angleX = static_cast<float>((x - pressX) * DEGREE + baseAngleX);
    angleY = static_cast<float>(baseAngleY + (y - pressY) * DEGREE);
    renderLut();
}

// A release without rotation since the press is a click: the colour under
// the mouse joins the current class.
void LUTView::mouseReleaseEvent(QMouseEvent* event)
{
    settlePendingSize();
    if (angleX == baseAngleX && angleY == baseAngleY) {
        const int x = roundHalfUp(event->localPos().x());
        const int y = roundHalfUp(event->localPos().y());
        if (pixmap.rect().contains(x, y)) {
            const QRgb picked = pixmap.copy(x, y, 1, 1).toImage().pixel(0, 0);
            addColor(qRed(picked), qGreen(picked), qBlue(picked), currentClass, interpolate);
        }
    }
    baseAngleX = angleX;
    baseAngleY = angleY;
}

// While a resize has not settled, the last picture is drawn as a render
// at the new size would place it: scaled by the ratio of the two drawing
// scales about the new centre, on the view's black.
void LUTView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize size = drawingSize();
    if (size == pixmap.size()) {
        painter.drawPixmap(0, 0, pixmap);
        return;
    }
    const float newScale = std::min(float(size.width()) / VIEW_WIDTH, float(size.height()) / VIEW_HEIGHT);
    const qreal ratio = qreal(newScale) / qreal(scale);
    const QPointF newCentre(size.width() / 2, size.height() / 2);
    const QRectF target(newCentre - QPointF(centre) * ratio, QSizeF(pixmap.size()) * ratio);
    painter.fillRect(QRect(QPoint(0, 0), size), rendered ? QColor(0xFF000000) : QColor(0xFF808080));
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// A shown view waits for the size to settle; one not yet shown takes its
// size at once (nothing is drawn meanwhile, and tests and the first showing
// want the picture of the size given).
void LUTView::resizeEvent(QResizeEvent*)
{
    if (isVisible() && rendered && drawingSize() != pixmap.size()) {
        settleTimer->start();
        update();
        return;
    }
    applySize();
}

// The pixmap takes the widget's size (never less than the drawing's own),
// and the drawing is scaled by the smaller of the two ratios so that all of
// it shows, centred.
QSize LUTView::drawingSize() const
{
    return size().expandedTo(QSize(VIEW_WIDTH, VIEW_HEIGHT));
}

bool LUTView::adoptSize()
{
    settleTimer->stop();
    const QSize size = drawingSize();
    if (size == pixmap.size())
        return false;
    pixmap = QPixmap(size);
    scale = std::min(static_cast<float>(size.width()) / VIEW_WIDTH, static_cast<float>(size.height()) / VIEW_HEIGHT);
    centre = QPoint(size.width() / 2, size.height() / 2);
    if (!rendered)
        pixmap.fill(QColor(0xFF808080));
    return true;
}

void LUTView::applySize()
{
    if (adoptSize()) {
        if (rendered)
            renderLut();
        else
            update();
    }
}

void LUTView::settlePendingSize()
{
    if (settleTimer->isActive())
        applySize();
}
