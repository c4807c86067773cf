// The position of a mouse event in the receiving widget, as a floating-point
// point: Qt 6 calls it position(), Qt 5.15 localPos() (deprecated in Qt 6).
#pragma once

#include <QMouseEvent>
#include <QPointF>

inline QPointF mousePosition(const QMouseEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}
