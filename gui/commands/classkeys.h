// The number keys 1 to 8 choose the colour class to edit: 1 the
// background, 2 to 8 "Color 1" to "Color 7". While a text field has the
// keyboard focus the digits are typed into it instead.
#pragma once

#include <QObject>

class QShortcut;
class QWidget;

class ClassKeys : public QObject {
    Q_OBJECT
public:
    static constexpr int CLASS_COUNT = 8;

    // The keys work anywhere in window's window while it is active.
    explicit ClassKeys(QWidget* window);

    // A widget that takes typed text: a line edit, a spin box, an editable
    // combo box or a text editor.
    static bool isTextField(const QWidget* widget);

signals:
    // Key colorClass + 1 was pressed outside a text field.
    void classChosen(int colorClass);

private:
    void keyPressed(int colorClass);
};
