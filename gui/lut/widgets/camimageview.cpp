#include "camimageview.h"

CamImageView::CamImageView(QWidget* parent, Qt::WindowFlags flags) : PixelImageView(parent, flags)
{
    setAttribute(Qt::WA_MouseTracking);
}

CamImageView::CamImageView(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : PixelImageView(text, parent, flags)
{
    setAttribute(Qt::WA_MouseTracking);
}

void CamImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!finishDrag(event))
        emit mouseReleased(event);
}

void CamImageView::mouseMoveEvent(QMouseEvent* event)
{
    followMouse(event);
    emit mouseMoved(event);
}
