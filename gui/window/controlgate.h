// Keeps a set of controls off while it is closed, and knows what each of
// them should be once it opens again: the window closes it while a camera
// operation runs, so that no control starts another one meanwhile. Every
// change of a gated control's enabled state goes through setEnabled.
#pragma once

#include <QHash>
#include <QWidget>

#include <initializer_list>

class ControlGate {
public:
    void setControls(std::initializer_list<QWidget*> controls);

    // Enables or disables a control; a gated one only once the gate is open.
    void setEnabled(QWidget* control, bool on);
    void close();
    void open();
    bool isClosed() const { return closed_; }
    // True for a gated control that is off only because the gate is closed.
    bool holdsOff(const QWidget* control) const;

private:
    QHash<QWidget*, bool> wanted_;  // each gated control's state for an open gate
    bool closed_ = false;
};
