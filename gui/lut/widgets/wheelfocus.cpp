#include "wheelfocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

WheelFocusFilter::WheelFocusFilter(QObject* parent) : QObject(parent) {}

// An ignored event that a filter has taken is passed on to the parent
// widget, as an event the widget itself ignores would be.
bool WheelFocusFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->hasFocus())
        return false;
    event->ignore();
    return true;
}

namespace {
void guard(QWidget* control, WheelFocusFilter* filter)
{
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    // Installing the same filter again moves it, it never doubles.
    control->installEventFilter(filter);
}

template <typename Control>
void guardAll(QWidget* root, WheelFocusFilter* filter)
{
    if (auto* control = qobject_cast<Control*>(root))
        guard(control, filter);
    for (Control* control : root->findChildren<Control*>())
        guard(control, filter);
}
}  // namespace

void wheelOnlyWhenFocused(QWidget* root)
{
    auto* filter = root->findChild<WheelFocusFilter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new WheelFocusFilter(root);
    guardAll<QAbstractSpinBox>(root, filter);
    guardAll<QComboBox>(root, filter);
}
