// The keys 1 to 8 choose the classes, except while a text field has the
// focus, where they are typed.
#include "classkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {
// Holds a window with the key handler attached and records each class it announces. Declaration
// order matters: layout and keys take window as parent, and the spy needs keys to exist.
class ClassKeysTest : public ::testing::Test {
protected:
    ClassKeysTest()
        : layout(new QVBoxLayout(&window)), keys(new ClassKeys(&window)), chosen(keys, &ClassKeys::classChosen)
    {
    }

    // The window shown and active, with the focus on control.
    void focusOn(QWidget* control)
    {
        // The layout hands control to window, which then deletes it, so tests pass in a bare new.
        layout->addWidget(control);
        window.show();
        // hasFocus is true only inside the active window, hence activation comes before setFocus.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }, 10000));
    }

    QWidget window;
    QVBoxLayout* layout;
    ClassKeys* keys;
    QSignalSpy chosen;
};

TEST_F(ClassKeysTest, EachDigitChoosesItsClass)
{
    focusOn(new QPushButton(QStringLiteral("Erase LUT")));
    for (int key = 1; key <= 8; ++key) {
        // The digit key codes are consecutive, so Key_0 + 3 is Key_3, which announces class 2,
        // counted from zero.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_0 + key));
        // Asserted, not expected, because last() below needs a recorded signal.
        ASSERT_EQ(chosen.count(), key);
        EXPECT_EQ(chosen.last().at(0).toInt(), key - 1) << "key " << key;
    }
    for (Qt::Key other : {Qt::Key_0, Qt::Key_9})
        QTest::keyClick(QApplication::focusWidget(), other);
    EXPECT_EQ(chosen.count(), 8) << "0 and 9 choose nothing";
}

// The keypad's digits are the same digits.
TEST_F(ClassKeysTest, KeypadDigitsChooseToo)
{
    focusOn(new QPushButton(QStringLiteral("Erase LUT")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::KeypadModifier);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toInt(), 2);
}

struct FocusCase {
    const char* name;
    // A factory, since the table is built before main and widgets need a running QApplication.
    std::function<QWidget*()> make;
    bool chooses;  // else the digit belongs to the control
};

// A failing case is reported by its name.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

// Both variants share a type, so only the editable flag can explain a different result.
QComboBox* comboBox(bool editable)
{
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Background"), QStringLiteral("Color 1")});
    combo->setEditable(editable);
    return combo;
}

// A read-only line edit still counts as a text field, though nothing can be typed there, while a
// plain list gives its digits up.
const FocusCase FOCUS_CASES[] = {
    {"Button", [] { return new QPushButton(QStringLiteral("Flash LUT")); }, true},
    {"ListComboBox", [] { return comboBox(false); }, true},
    {"LineEdit", [] { return new QLineEdit; }, false},
    {"ReadOnlyLineEdit",
     [] {
         auto* edit = new QLineEdit(QStringLiteral("COM3"));
         edit->setReadOnly(true);
         return edit;
     },
     false},
    {"SpinBox", [] { return new QSpinBox; }, false},
    {"EditableComboBox", [] { return comboBox(true); }, false},
    {"PlainTextEdit", [] { return new QPlainTextEdit; }, false},
};

// Adds the parameter to the window fixture, so each case gets a fresh window and an empty spy.
class ClassKeysFocus : public ClassKeysTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ClassKeysFocus, DigitGoesToTextFieldsOnly)
{
    QWidget* control = GetParam().make();
    focusOn(control);
    // Checks the predicate first, then the real key press, so that the two cannot disagree
    // unnoticed.
    EXPECT_EQ(ClassKeys::isTextField(control), !GetParam().chooses);
    QTest::keyClick(control, Qt::Key_4);
    EXPECT_EQ(chosen.count(), GetParam().chooses ? 1 : 0);
    // The read-only edit is left out because its text stays COM3.
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly()) {
        EXPECT_EQ(edit->text(), QStringLiteral("4")) << "typed, not taken";
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        // Uses contains because a spin box starts with a number of its own, which may remain
        // beside the 4.
        EXPECT_TRUE(spin->text().contains('4')) << "typed, not taken";
    }
}

// The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Controls, ClassKeysFocus, ::testing::ValuesIn(FOCUS_CASES),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// Null is what QApplication::focusWidget returns when nothing has the focus.
TEST(ClassKeysTextField, NoWidgetIsNoTextField)
{
    EXPECT_FALSE(ClassKeys::isTextField(nullptr));
}
}  // namespace
