// The mouse wheel over a scrolling page of spin boxes and combo boxes:
// it turns a control's value only while that control has the focus, and
// scrolls the page otherwise.
#include "wheelfocus.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {
// One notch away from the user, as the mouse sends it: scrolls the page
// down, lowers a spin box's value, moves a combo box to its next item.
// Only such events (not ones a program sends) travel on to the parent.
void wheelDown(QWidget* over)
{
    const QPointF at = QPointF(over->rect().center());
    QWheelEvent event(at, QPointF(over->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(over, &event);
}

// A page much taller than the area that shows it, with the controls near
// its top.
struct WheelPage : ::testing::Test {
    QScrollArea area;
    QWidget* page = new QWidget;
    QSpinBox* spin = new QSpinBox;
    QDoubleSpinBox* gain = new QDoubleSpinBox;
    QComboBox* combo = new QComboBox;
    QLineEdit* text = new QLineEdit;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(page);
        spin->setRange(0, 100);
        spin->setValue(50);
        gain->setRange(0, 10);
        gain->setValue(5);
        combo->addItems({"one", "two", "three"});
        combo->setCurrentIndex(1);
        for (QWidget* control : std::initializer_list<QWidget*>{spin, gain, combo, text})
            layout->addWidget(control);
        layout->addSpacing(2000);
        area.setWidget(page);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area, 10000));
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

struct Control {
    const char* name;
    std::function<QWidget*(WheelPage&)> widget;   // gets the focus
    std::function<QWidget*(WheelPage&)> under;    // under the mouse
    std::function<double(WheelPage&)> value;
};

const Control CONTROLS[] = {
    {"spin box", [](WheelPage& p) { return p.spin; }, [](WheelPage& p) { return p.spin; },
     [](WheelPage& p) { return p.spin->value(); }},
    {"spin box's text", [](WheelPage& p) { return p.spin; },
     [](WheelPage& p) { return p.spin->findChild<QLineEdit*>(); }, [](WheelPage& p) { return p.spin->value(); }},
    {"double spin box", [](WheelPage& p) { return p.gain; }, [](WheelPage& p) { return p.gain; },
     [](WheelPage& p) { return p.gain->value(); }},
    {"combo box", [](WheelPage& p) { return p.combo; }, [](WheelPage& p) { return p.combo; },
     [](WheelPage& p) { return p.combo->currentIndex(); }},
};
}  // namespace

// Without the filter the page shows the fault: the wheel turns values.
TEST_F(WheelPage, UnguardedControlsTakeTheWheel)
{
    for (const Control& c : CONTROLS) {
        const double before = c.value(*this);
        wheelDown(c.under(*this));
        EXPECT_NE(c.value(*this), before) << c.name;
    }
    EXPECT_EQ(scrolled(), 0);
}

TEST_F(WheelPage, WithoutFocusTheWheelScrollsThePage)
{
    wheelOnlyWhenFocused(&area);
    text->setFocus();
    for (const Control& c : CONTROLS) {
        const double before = c.value(*this);
        const int scrolledBefore = scrolled();
        wheelDown(c.under(*this));
        EXPECT_EQ(c.value(*this), before) << c.name;
        EXPECT_GT(scrolled(), scrolledBefore) << c.name;
        EXPECT_FALSE(c.widget(*this)->hasFocus()) << c.name << " took the focus from the wheel";
        area.verticalScrollBar()->setValue(0);
    }
}

TEST_F(WheelPage, WithFocusTheWheelTurnsTheValue)
{
    wheelOnlyWhenFocused(&area);
    for (const Control& c : CONTROLS) {
        c.widget(*this)->setFocus();
        ASSERT_TRUE(c.widget(*this)->hasFocus()) << c.name;
        const double before = c.value(*this);
        wheelDown(c.under(*this));
        EXPECT_NE(c.value(*this), before) << c.name;
        EXPECT_EQ(scrolled(), 0) << c.name;
    }
}

// Controls added to the page later are covered by calling again; a control
// keeps the focus policy it had unless that was the wheel's.
TEST_F(WheelPage, CallingAgainCoversNewControls)
{
    wheelOnlyWhenFocused(&area);
    auto* later = new QSpinBox;
    later->setValue(20);
    later->setFocusPolicy(Qt::ClickFocus);
    page->layout()->addWidget(later);
    later->show();
    wheelOnlyWhenFocused(&area);
    EXPECT_EQ(later->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);
    wheelDown(later);
    EXPECT_EQ(later->value(), 20);
    EXPECT_GT(scrolled(), 0);
}
