// Mouse events as the tests send them: at a position in the widget, with
// the screen position that goes with it, which Qt 6 wants given (the form
// of QMouseEvent that Qt 5 and Qt 6 share).
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

inline QPointF screenPositionOf(const QWidget* widget, const QPointF& position)
{
    return QPointF(widget->mapToGlobal(QPoint(0, 0))) + position;
}

inline void sendMouseEvent(QWidget* widget, QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                           Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, position, screenPositionOf(widget, position), button, held, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}
