// The keys that step through an open clip, anywhere in the window: Left and
// Page Up one frame back, Right and Page Down one frame on, Home the first
// frame, End the last. Only while they are switched on (a clip is open);
// off, the keys do what they did before. A widget that moves with these
// keys itself keeps them: a text field, a slider (the clip's own steps the
// clip), a spin box, a combo box, a tab bar or a list.
#pragma once

#include <QObject>

#include <vector>

class QShortcut;
class QWidget;

class ClipKeys : public QObject {
    Q_OBJECT
public:
    // The keys work anywhere in window's window while it is active.
    explicit ClipKeys(QWidget* window);

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Whether the widget moves with the arrow, page, Home and End keys
    // itself.
    static bool takesNavigationKeys(const QWidget* widget);

signals:
    // Show the frame this many frames on (negative: back).
    void step(int frames);
    void first();
    void last();

private:
    void pressed(int key);

    std::vector<QShortcut*> keys_;
    bool enabled_ = false;
};
