#include "pixelimageview.h"

#include "camera_types.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Floor division, so that positions left of or above the image stay outside.
int floorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}
}  // namespace

PixelImageView::PixelImageView(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

PixelImageView::PixelImageView(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void PixelImageView::setZoom(int zoom)
{
    zoom = std::max(1, std::min(zoom, MAX_ZOOM));
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    update();
}

bool PixelImageView::imagePixelAt(const QPointF& position, QPoint* pixel) const
{
    const int screenX = static_cast<int>(std::floor(position.x() + 0.5));
    const int screenY = static_cast<int>(std::floor(position.y() + 0.5));
    const QPoint at(floorDiv(screenX, zoom_), floorDiv(screenY, zoom_));
    if (!QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT).contains(at))
        return false;
    *pixel = at;
    return true;
}

void PixelImageView::paintEvent(QPaintEvent* event)
{
    const QPixmap image = pixmap(Qt::ReturnByValue);
    if (image.isNull()) {
        QLabel::paintEvent(event);  // a text, or nothing
        return;
    }
    // No smooth transform: each camera pixel is repeated, never blended.
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, image.width() * zoom_, image.height() * zoom_), image);
}
