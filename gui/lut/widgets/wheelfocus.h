// On a scrolling page full of spin boxes and combo boxes, turning the mouse
// wheel to scroll changes whichever value passes under the mouse. The
// filter here lets such a control take the wheel only while it has the
// keyboard focus; otherwise the wheel goes on to the controls around it,
// and so to the page, which scrolls.
#pragma once

#include <QObject>

class QWidget;

// Watches any number of widgets: a wheel turned over one without the focus
// is passed on to its parent instead.
class WheelFocusFilter : public QObject {
    Q_OBJECT
public:
    explicit WheelFocusFilter(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Puts every spin box and combo box in the tree of root (root included)
// under one filter owned by root. Their focus no longer follows the wheel
// (a wheel that gave the focus would then turn the value); a click or Tab
// still gives it. Calling it again covers controls added since.
void wheelOnlyWhenFocused(QWidget* root);
