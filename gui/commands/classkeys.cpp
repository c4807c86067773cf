#include "classkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

ClassKeys::ClassKeys(QWidget* window) : QObject(window)
{
    for (int colorClass = 0; colorClass < CLASS_COUNT; ++colorClass) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + colorClass), window);
        key->setAutoRepeat(false);
        connect(key, &QShortcut::activated, this, [this, colorClass] { keyPressed(colorClass); });
    }
}

bool ClassKeys::isTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// Text fields normally claim printable keys before any shortcut sees them;
// this catches those that do not (a read-only line edit, a text field of
// another kind deriving from one of these).
void ClassKeys::keyPressed(int colorClass)
{
    if (isTextField(QApplication::focusWidget()))
        return;
    emit classChosen(colorClass);
}
