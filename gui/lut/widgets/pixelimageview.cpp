#include "pixelimageview.h"

#include "camera_types.h"
#include "mouseposition.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Floor division, so that positions left of or above the image stay outside.
int floorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The whole pixel a position falls on, halves rounded upward: a mouse
// position to the screen pixel, or a point among device pixels to the
// device pixel the painter starts an image at.
int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

QPoint roundHalfUp(const QPointF& position)
{
    return QPoint(roundHalfUp(position.x()), roundHalfUp(position.y()));
}

bool shiftHeld(const QMouseEvent* event)
{
    return event->modifiers() & Qt::ShiftModifier;
}

// Alt asks for every pixel's cell; Shift, which takes cells away, wins.
bool exactAsked(const QMouseEvent* event)
{
    return (event->modifiers() & Qt::AltModifier) && !shiftHeld(event);
}

// A display scale such as 1.25 comes as a floating-point number: its
// rounding errors are left out when whole device pixels are counted.
const qreal SCALE_SLACK = 1e-6;
}  // namespace

PixelImageView::PixelImageView(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

PixelImageView::PixelImageView(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

int PixelImageView::smallestZoom() const
{
    return std::max(1, static_cast<int>(std::ceil(devicePixelRatioF() - SCALE_SLACK)));
}

int PixelImageView::largestZoom() const
{
    return std::max(smallestZoom(), static_cast<int>(std::floor(MAX_ZOOM * devicePixelRatioF() + SCALE_SLACK)));
}

int PixelImageView::zoomNear(int times) const
{
    return std::max(smallestZoom(), std::min(roundHalfUp(times * devicePixelRatioF()), largestZoom()));
}

// A whole scale puts the label's corner on a whole device pixel, and the
// picture fills whole logical pixels. Otherwise the corner may fall inside
// a device pixel and the picture start up to half a device pixel later, so
// one device pixel more is asked for.
QSize PixelImageView::pictureRoom(int zoom) const
{
    const qreal scale = devicePixelRatioF();
    const bool wholeScale = std::abs(scale - std::round(scale)) < SCALE_SLACK;
    const int spare = wholeScale ? 0 : 1;
    const auto side = [&](int cameraPixels) {
        return static_cast<int>(std::ceil((cameraPixels * zoom + spare) / scale - SCALE_SLACK));
    };
    return QSize(side(FRAME_WIDTH), side(FRAME_HEIGHT));
}

void PixelImageView::setZoom(int zoom)
{
    zoom = std::max(smallestZoom(), std::min(zoom, largestZoom()));
    setMinimumSize(pictureRoom(zoom));
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    update();
}

// The window's painter maps the label's corner to this point; the picture
// starts at the device pixel nearest to it, as the painter places an image.
QPointF PixelImageView::deviceCorner() const
{
    return QPointF(mapTo(window(), QPoint(0, 0))) * devicePixelRatioF();
}

QPoint PixelImageView::pictureStart() const
{
    return roundHalfUp(deviceCorner());
}

QPoint PixelImageView::unclampedPixelAt(const QPointF& position) const
{
    const QPoint device = roundHalfUp(position * devicePixelRatioF() + deviceCorner()) - pictureStart();
    return QPoint(floorDiv(device.x(), zoom_), floorDiv(device.y(), zoom_));
}

bool PixelImageView::imagePixelAt(const QPointF& position, QPoint* pixel) const
{
    const QPoint at = unclampedPixelAt(position);
    if (!QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT).contains(at))
        return false;
    *pixel = at;
    return true;
}

QPointF PixelImageView::pixelCentre(const QPoint& pixel) const
{
    const qreal middle = (zoom_ - 1) / 2.0;
    const QPointF device = QPointF(pictureStart() + pixel * zoom_) + QPointF(middle, middle);
    return (device - deviceCorner()) / devicePixelRatioF();
}

bool PixelImageView::hasPicture() const
{
    return !pixmap(Qt::ReturnByValue).isNull();
}

void PixelImageView::setDragSelect(bool on)
{
    dragSelect_ = on;
    if (!on && pressed_)
        dropDrag();
}

void PixelImageView::dropDrag()
{
    pressed_ = dragging_ = false;
    if (!reported_.isNull()) {
        reported_ = QRect();
        emit dragChanged(QRect(), false, false);
    }
    update();
}

void PixelImageView::setMarks(const QVector<Mark>& marks)
{
    if (marks.isEmpty() && marks_.isEmpty())
        return;
    marks_ = marks;
    update();
}

// Both ends of the drag are camera pixels of the selection, wherever the
// mouse went; only the part over the image counts.
QRect PixelImageView::dragRectangle() const
{
    return dragging_ ? pixelsBetween(pressPosition_, dragPosition_) : QRect();
}

QRect PixelImageView::pixelsBetween(const QPointF& from, const QPointF& to) const
{
    const QPoint a = unclampedPixelAt(from), b = unclampedPixelAt(to);
    const QRect span(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    const QRect inside = span.intersected(QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT));
    return inside.isEmpty() ? QRect() : inside;
}

// Only a left press on a shown picture can start a drag; anything else
// is the label's as before.
void PixelImageView::mousePressEvent(QMouseEvent* event)
{
    if (!dragSelect_ || event->button() != Qt::LeftButton || !hasPicture()) {
        QLabel::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = dragPosition_ = mousePosition(event);
    event->accept();
}

// Counted in screen pixels as the mouse moved over them, whatever the zoom.
bool PixelImageView::farFromPress(const QPointF& at) const
{
    const QPoint moved = roundHalfUp(at) - roundHalfUp(pressPosition_);
    return std::abs(moved.x()) >= DRAG_DISTANCE || std::abs(moved.y()) >= DRAG_DISTANCE;
}

void PixelImageView::followMouse(QMouseEvent* event)
{
    if (pressed_) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (another window took the mouse).
            dropDrag();
        } else {
            const QPointF at = mousePosition(event);
            if (farFromPress(at))
                dragging_ = true;
            if (dragging_) {
                const bool changed = roundHalfUp(at) != roundHalfUp(dragPosition_) || removing_ != shiftHeld(event) ||
                                     exact_ != exactAsked(event) || reported_.isNull();
                dragPosition_ = at;
                removing_ = shiftHeld(event);
                exact_ = exactAsked(event);
                update();
                if (changed) {
                    reported_ = dragRectangle();
                    emit dragChanged(reported_, removing_, exact_);
                }
            }
        }
    }

    QPoint pixel;
    if (hasPicture() && imagePixelAt(mousePosition(event), &pixel)) {
        hovering_ = true;
        emit pixelHovered(pixel);
    } else {
        endHover();
    }
}

bool PixelImageView::finishDrag(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return false;
    const QPointF at = mousePosition(event);
    const bool drag = dragging_ || farFromPress(at);
    const QRect pixels = pixelsBetween(pressPosition_, at);
    dropDrag();
    if (!drag)
        return false;
    if (!pixels.isNull())
        emit rectangleSelected(pixels, shiftHeld(event), exactAsked(event));
    return true;
}

void PixelImageView::mouseMoveEvent(QMouseEvent* event)
{
    followMouse(event);
    QLabel::mouseMoveEvent(event);
}

void PixelImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!finishDrag(event))
        QLabel::mouseReleaseEvent(event);
}

void PixelImageView::endHover()
{
    if (!hovering_)
        return;
    hovering_ = false;
    emit hoverEnded();
}

void PixelImageView::leaveEvent(QEvent* event)
{
    endHover();
    QLabel::leaveEvent(event);
}

// Painted in device pixels, from the device pixel nearest the label's
// corner where the painter puts it (the window's, or a grab's of the label
// alone), so that every square and line is whole at any display scale.
void PixelImageView::paintEvent(QPaintEvent* event)
{
    const QPixmap image = pixmap(Qt::ReturnByValue);
    if (image.isNull()) {
        QLabel::paintEvent(event);  // a text, or nothing
        return;
    }
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const QPoint start = roundHalfUp(toDevice.map(QPointF(0, 0)));
    painter.setWorldTransform(QTransform::fromTranslate(start.x(), start.y()) * toDevice.inverted());
    // No smooth transform: each camera pixel is repeated, never blended.
    painter.drawPixmap(squaresOf(image.rect()), image);
    drawMarks(painter);
    const QRect selected = dragRectangle();
    if (!selected.isNull())
        drawSelection(painter, selected);
}

QRect PixelImageView::squaresOf(const QRect& pixels) const
{
    return QRect(pixels.x() * zoom_, pixels.y() * zoom_, pixels.width() * zoom_, pixels.height() * zoom_);
}

// Each mark's outline runs through the middle of its edge pixels, in its
// colour over a black line one device pixel outside, so that it shows on a
// picture of its own colour; the cross at the centre is as wide as the
// box's smaller side allows, at most five camera pixels each way.
void PixelImageView::drawMarks(QPainter& painter) const
{
    painter.setBrush(Qt::NoBrush);
    for (const Mark& mark : marks_) {
        const QRect squares = squaresOf(mark.pixels);
        const QRectF line = QRectF(squares).adjusted(zoom_ / 2.0, zoom_ / 2.0, -zoom_ / 2.0, -zoom_ / 2.0);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(line.adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(mark.color, 1));
        painter.drawRect(line);
        const QPointF centre = line.center();
        const double arm = zoom_ * std::min(5.0, std::min(mark.pixels.width(), mark.pixels.height()) / 2.0);
        painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }
}

// The squares of the selected pixels, tinted, inside a black line under a
// dashed one: white to add, red to take away, visible on any picture.
void PixelImageView::drawSelection(QPainter& painter, const QRect& selected) const
{
    const QRect squares = squaresOf(selected);
    const QColor tone = removing_ ? QColor(Qt::red) : QColor(Qt::white);
    QColor tint = tone;
    tint.setAlpha(48);
    painter.fillRect(squares, tint);
    const QRect outline = squares.adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(outline);
    painter.setPen(QPen(tone, 1, Qt::DashLine));
    painter.drawRect(outline);
}
