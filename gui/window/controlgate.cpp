#include "controlgate.h"

// A control's state as it stands is what it should be: the form's and
// whoever set it before.
void ControlGate::setControls(std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        wanted_.insert(control, control->isEnabled());
}

void ControlGate::setEnabled(QWidget* control, bool on)
{
    auto it = wanted_.find(control);
    if (it == wanted_.end()) {
        control->setEnabled(on);
        return;
    }
    *it = on;
    control->setEnabled(on && !closed_);
}

// A gated control switched directly (not through the gate) counts as what
// it should be.
void ControlGate::close()
{
    if (closed_)
        return;
    for (auto it = wanted_.begin(); it != wanted_.end(); ++it) {
        it.value() = it.key()->isEnabled();
        it.key()->setEnabled(false);
    }
    closed_ = true;
}

void ControlGate::open()
{
    if (!closed_)
        return;
    closed_ = false;
    for (auto it = wanted_.constBegin(); it != wanted_.constEnd(); ++it)
        it.key()->setEnabled(it.value());
}

bool ControlGate::holdsOff(const QWidget* control) const
{
    return closed_ && wanted_.value(const_cast<QWidget*>(control), false);
}
