#include "clipkeys.h"

#include "classkeys.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QTabBar>

ClipKeys::ClipKeys(QWidget* window) : QObject(window)
{
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this, key] { pressed(key); });
        keys_.push_back(shortcut);
    }
}

void ClipKeys::setEnabled(bool on)
{
    enabled_ = on;
    for (QShortcut* key : keys_)
        key->setEnabled(on);
}

bool ClipKeys::takesNavigationKeys(const QWidget* widget)
{
    return ClassKeys::isTextField(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// A shortcut takes its key before the widget with the focus sees it; a
// widget that moves with the key itself gets it handed on instead, with the
// shortcuts off meanwhile (a key press sent by the program is offered to
// the shortcuts first).
void ClipKeys::pressed(int key)
{
    QWidget* focus = QApplication::focusWidget();
    if (takesNavigationKeys(focus)) {
        for (QShortcut* shortcut : keys_)
            shortcut->setEnabled(false);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &release);
        setEnabled(enabled_);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        emit step(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        emit step(1);
        break;
    case Qt::Key_Home:
        emit first();
        break;
    case Qt::Key_End:
        emit last();
        break;
    default:
        break;
    }
}
