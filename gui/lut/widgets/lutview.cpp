#include "lutview.h"

#include "lutcolor.h"
#include "mouseposition.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
const int VIEW_WIDTH = 500;  // the size the drawing is made for
const int VIEW_HEIGHT = 300;
const int MOVE_INTERVAL_MS = 30;   // rotation steps are taken at most this often
// A resize counts as settled once the size has stayed this long: longer
// than the steps of a resize drag, short enough not to be noticed after it.
const int SETTLE_MS = 150;
const double DEGREE = 3.1415926536 / 180;
// Axis names: light tints of the axis colours that are no cell's colour.
const QRgb AXIS_NAME_Y = 0xFF80FF80;
const QRgb AXIS_NAME_CR = 0xFFFF8080;
const QRgb AXIS_NAME_CB = 0xFF8080FF;

int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Bold, and unsmoothed so that every pixel of a name has its one colour.
QFont axisNameFont(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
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
    // Moves with no button held name the cell under the mouse; only a
    // left-button drag turns the view.
    setMouseTracking(true);
    currentClass = 0;
    interpolate = false;
    connect(&ownModel_, &LutModel::changed, this, &LUTView::modelChanged);
}

void LUTView::setModel(LutModel* model)
{
    if (!model || model == model_)
        return;
    disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    connect(model_, &LutModel::changed, this, &LUTView::modelChanged);
    connect(model_, &QObject::destroyed, this, [this] {
        model_ = &ownModel_;
        connect(&ownModel_, &LutModel::changed, this, &LUTView::modelChanged);
    });
    if (rendered)
        renderLut();
}

// Every change of the model shown redraws the view first, then tells the
// window, whose other views follow.
void LUTView::modelChanged()
{
    renderLut();
    emit lutChanged();
}

void LUTView::addColor(int red, int green, int blue, int colorClass, bool interpolate)
{
    model_->addColor(red, green, blue, colorClass, interpolate);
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

LUTView::Turn LUTView::turn() const
{
    Turn t;
    t.sA = static_cast<float>(std::sin(static_cast<double>(angleX)));
    t.cA = static_cast<float>(std::cos(static_cast<double>(angleX)));
    t.sB = static_cast<float>(std::sin(static_cast<double>(angleY)));
    t.cB = static_cast<float>(std::cos(static_cast<double>(angleY)));
    return t;
}

// At scale 1 the centre is (250, 150) and every length is as given.
bool LUTView::cellPoint(int cell, const Turn& t, QPoint* at) const
{
    const float centreX = static_cast<float>(centre.x());
    const float centreY = static_cast<float>(centre.y());
    const int luma = 16 * (cell >> 8) - 128;
    const int cr = 16 * ((cell >> 4) & 0x0F) - 128;
    const int cb = 16 * (cell & 0x0F) - 128;
    const int sx = static_cast<int>(((cr * t.cB - luma * t.sB) * t.cA + cb * t.sA) * scale + centreX);
    const int sy = static_cast<int>((cr * t.sB + luma * t.cB) * scale + centreY);
    if (sx < 1 || sx > pixmap.width() - 1 || sy < 1 || sy > pixmap.height() - 1)
        return false;
    *at = QPoint(sx, sy);
    return true;
}

// The square filled for a cell of count pixels: half the count on a side,
// at most 10; empty for a single pixel.
QRect LUTView::pixelSquare(const QPoint& at, int count) const
{
    const int n = std::min(count, 20);
    return QRect(at.x() - scaled(n / 4), at.y() - scaled(n / 4), scaled(n / 2), scaled(n / 2));
}

// The outline in the class colour round a classified cell (drawOutline
// adds the column and row past its width and height).
QRect LUTView::classFrame(const QPoint& at) const
{
    return QRect(at.x() - scaled(5), at.y() - scaled(5), scaled(10), scaled(10));
}

void LUTView::renderLut()
{
    if (settleTimer->isActive())
        adoptSize();
    rendered = true;
    model_->countCells();
    pixmap.fill(QColor(0xFF000000));
    QPainter painter(&pixmap);

    const Turn t = turn();
    const QRgb* cellColors = cellColorTable();
    const unsigned char* table = model_->lutData();

    // Cells are drawn in index order over each other, without depth sorting.
    const int inner = scaled(2), innerSide = scaled(4);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        QPoint at;
        if (!cellPoint(cell, t, &at))
            continue;

        const QColor color = QColor::fromRgb(cellColors[cell]);
        const int count = model_->cellPixelCount(cell);
        if (count >= 1)
            painter.fillRect(pixelSquare(at, count), color);

        const unsigned char value = table[cell];
        if (value != 0) {
            drawOutline(painter, classFrame(at), QColor::fromRgb(model_->classRgb(value)));
            drawOutline(painter, QRect(at.x() - inner, at.y() - inner, innerSide, innerSide), color);
        }
    }
    drawAxes(painter, t);
    painter.end();
    update();
}

int LUTView::cellAt(const QPoint& position) const
{
    if (!rendered)
        return -1;
    const Turn t = turn();
    int nearest = -1;
    int nearestDistance = 0;
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        QPoint at;
        if (!cellPoint(cell, t, &at))
            continue;
        const int count = model_->cellPixelCount(cell);
        QRect drawn = count >= 1 ? pixelSquare(at, count) : QRect();
        if (model_->lutData()[cell] != 0)
            drawn |= classFrame(at).adjusted(0, 0, 1, 1);
        if (!drawn.contains(position))
            continue;
        const QPoint offset = position - at;
        const int distance = offset.x() * offset.x() + offset.y() * offset.y();
        if (nearest < 0 || distance <= nearestDistance) {
            nearest = cell;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The Cr and Cb axes run through the black end of the Y axis at neutral
// chroma; the Y axis runs from white to black. Each length is scaled with
// the view; at scale 1 the sums are formed in the same order as unscaled.
// Each axis is named at its high end: light Y, red Cr, blue Cb.
void LUTView::drawAxes(QPainter& painter, const Turn& t)
{
    const float sA = t.sA, cA = t.cA, sB = t.sB, cB = t.cB;
    QPen pen(Qt::SolidLine);
    pen.setWidth(1);
    const float s = scale;
    const int x0 = centre.x(), y0 = centre.y();

    const QPointF crLow(static_cast<int>(x0 + (128 * sB - 128 * cB) * cA * s),
                        static_cast<int>(y0 - 128 * sB * s - 128 * cB * s));
    const QPointF crHigh(static_cast<int>(x0 + (128 * cB + 128 * sB) * cA * s),
                         static_cast<int>(y0 + 128 * sB * s - 128 * cB * s));
    pen.setColor(QColor(0xFF800000));
    painter.setPen(pen);
    painter.drawLine(crLow.toPoint(), crHigh.toPoint());

    const int gx = static_cast<int>(-128 * sB * cA * s);
    const int gy = static_cast<int>(128 * cB * s);
    pen.setColor(QColor(0xFF008000));
    painter.setPen(pen);
    painter.drawLine(x0 + gx, y0 + gy, x0 - gx, y0 - gy);

    const float w = 128 * sB * cA * s + x0;
    const int by = static_cast<int>(y0 - 128 * cB * s);
    const QPointF cbLow(static_cast<int>(w - 128 * sA * s), by);
    const QPointF cbHigh(static_cast<int>(w + 128 * sA * s), by);
    pen.setColor(QColor(0xFF000080));
    painter.setPen(pen);
    painter.drawLine(cbLow.toPoint(), cbHigh.toPoint());

    painter.setFont(axisNameFont(painter.font(), std::max(11, scaled(12))));
    drawAxisName(painter, QStringLiteral("Y"), AXIS_NAME_Y, QPointF(x0 + gx, y0 + gy), QPointF(x0, y0));
    drawAxisName(painter, QStringLiteral("Cr"), AXIS_NAME_CR, crHigh, (crLow + crHigh) / 2);
    drawAxisName(painter, QStringLiteral("Cb"), AXIS_NAME_CB, cbHigh, (cbLow + cbHigh) / 2);
}

// The name sits just beyond the end, away from the axis's middle; an axis
// seen end-on (pointing into the screen) is named above and to the right of
// its end. The name is kept wholly inside the view, and drawn without
// smoothing in one colour that no cell has, so a click on it picks nothing.
void LUTView::drawAxisName(QPainter& painter, const QString& name, QRgb color, QPointF end, QPointF middle)
{
    const QSize size = painter.fontMetrics().size(Qt::TextSingleLine, name);

    QPointF outward = end - middle;
    const qreal length = std::hypot(outward.x(), outward.y());
    outward = length < 1 ? QPointF(0.70710678, -0.70710678) : outward / length;
    const qreal reach = scaled(4) + std::max(size.width(), size.height()) / 2.0;
    QRect box(QPoint(0, 0), size);
    box.moveCenter((end + outward * reach).toPoint());
    box.moveLeft(std::max(0, std::min(box.left(), pixmap.width() - box.width())));
    box.moveTop(std::max(0, std::min(box.top(), pixmap.height() - box.height())));

    painter.setPen(QColor::fromRgb(color));
    painter.drawText(box, Qt::AlignCenter, name);
}

void LUTView::mousePressEvent(QMouseEvent* event)
{
    settlePendingSize();
    pressX = roundHalfUp(mousePosition(event).x());
    pressY = roundHalfUp(mousePosition(event).y());
}

// A left-button drag turns the view one degree per pixel from the press
// point. Moves closer than the interval are dropped, not queued, so a render
// per step stays affordable.
void LUTView::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking: a move with no button held only names the cell, and
    // leaves the timing of the drag steps alone.
    if (event->buttons() == Qt::NoButton) {
        emit cellHovered(cellAt(QPoint(roundHalfUp(mousePosition(event).x()), roundHalfUp(mousePosition(event).y()))));
        return;
    }
    settlePendingSize();
    const qint64 now = clockMs();
    if (now - lastMoveTick < MOVE_INTERVAL_MS)
        return;
    lastMoveTick = now;

    const int x = roundHalfUp(mousePosition(event).x());
    const int y = roundHalfUp(mousePosition(event).y());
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
// The cell under the mouse is named afresh, as a pick or a turn may have
// changed it.
void LUTView::mouseReleaseEvent(QMouseEvent* event)
{
    settlePendingSize();
    const int x = roundHalfUp(mousePosition(event).x());
    const int y = roundHalfUp(mousePosition(event).y());
    if (angleX == baseAngleX && angleY == baseAngleY) {
        if (pixmap.rect().contains(x, y)) {
            const QRgb picked = pixmap.copy(x, y, 1, 1).toImage().pixel(0, 0);
            model_->addColor(qRed(picked), qGreen(picked), qBlue(picked), currentClass, interpolate);
        }
    }
    baseAngleX = angleX;
    baseAngleY = angleY;
    emit cellHovered(rect().contains(x, y) ? cellAt(QPoint(x, y)) : -1);
}

void LUTView::leaveEvent(QEvent* event)
{
    emit cellHovered(-1);
    QWidget::leaveEvent(event);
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
