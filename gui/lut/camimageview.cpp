#include "camimageview.h"

CamImageView::CamImageView(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    setAttribute(Qt::WA_MouseTracking);
}

CamImageView::CamImageView(const QString& text, QWidget* parent, Qt::WindowFlags flags) : QLabel(text, parent, flags)
{
    setAttribute(Qt::WA_MouseTracking);
}

void CamImageView::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(event);
}

void CamImageView::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event);
}
