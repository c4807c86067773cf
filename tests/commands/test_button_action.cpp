// Menu entries that stand for buttons: choosing one does what clicking the
// button does, and the entry is on and checked exactly when the button is.
#include "buttonaction.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct Mirrored {
    Mirrored(bool checkable)
    {
        auto* layout = new QVBoxLayout(&group);
        button = new QPushButton(QStringLiteral("Connect"), &group);
        button->setCheckable(checkable);
        layout->addWidget(button);
        mirrorButton(&action, button);
    }
    QGroupBox group;
    QPushButton* button;
    QAction action{QStringLiteral("Connect"), nullptr};
};
}  // namespace

TEST(ButtonAction, ChoosingTheEntryClicksTheButton)
{
    Mirrored plain(false);
    QSignalSpy clicks(plain.button, &QAbstractButton::clicked);
    plain.action.trigger();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(plain.action.isCheckable());

    Mirrored checkable(true);
    QSignalSpy toggles(checkable.button, &QAbstractButton::clicked);
    EXPECT_TRUE(checkable.action.isCheckable());
    checkable.action.trigger();
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_TRUE(toggles.at(0).at(0).toBool()) << "the button's slot gets the new checked state";
    EXPECT_TRUE(checkable.button->isChecked());
    EXPECT_TRUE(checkable.action.isChecked());
    checkable.action.trigger();
    EXPECT_FALSE(checkable.button->isChecked());
    EXPECT_FALSE(checkable.action.isChecked());
}

// A slot may take the check back quietly (a port that does not open); the
// entry shows what the button shows, not what the user asked for.
TEST(ButtonAction, EntryShowsTheButtonsStateAfterItsSlot)
{
    Mirrored mirrored(true);
    QObject::connect(mirrored.button, &QAbstractButton::clicked, mirrored.button, [&mirrored] {
        const QSignalBlocker quiet(mirrored.button);
        mirrored.button->setChecked(false);
    });
    mirrored.action.trigger();
    EXPECT_FALSE(mirrored.button->isChecked());
    EXPECT_FALSE(mirrored.action.isChecked());
}

TEST(ButtonAction, CheckedFollowsTheButton)
{
    Mirrored mirrored(true);
    mirrored.button->setChecked(true);
    EXPECT_TRUE(mirrored.action.isChecked());
    mirrored.button->setChecked(false);
    EXPECT_FALSE(mirrored.action.isChecked());
}

// Also when the button is switched off through its group box, as the
// window switches off whole groups.
TEST(ButtonAction, EnabledFollowsTheButtonAndItsParents)
{
    Mirrored mirrored(false);
    EXPECT_TRUE(mirrored.action.isEnabled());
    mirrored.button->setEnabled(false);
    EXPECT_FALSE(mirrored.action.isEnabled());
    mirrored.button->setEnabled(true);
    EXPECT_TRUE(mirrored.action.isEnabled());
    mirrored.group.setEnabled(false);
    EXPECT_FALSE(mirrored.action.isEnabled());
    mirrored.group.setEnabled(true);
    EXPECT_TRUE(mirrored.action.isEnabled());
}

TEST(ButtonAction, StartsInTheButtonsState)
{
    QPushButton button;
    button.setCheckable(true);
    button.setChecked(true);
    button.setEnabled(false);
    QAction action(nullptr);
    mirrorButton(&action, &button);
    EXPECT_TRUE(action.isChecked());
    EXPECT_FALSE(action.isEnabled());
}

TEST(ButtonAction, DisabledButtonIsNotClickedThroughTheEntry)
{
    Mirrored mirrored(false);
    QSignalSpy clicks(mirrored.button, &QAbstractButton::clicked);
    mirrored.button->setEnabled(false);
    mirrored.action.trigger();
    EXPECT_EQ(clicks.count(), 0);
}

// The window's form can be rebuilt under its menu: an entry whose button
// is gone stays harmless and serves the button that replaces it.
TEST(ButtonAction, EntryOutlivesItsButton)
{
    QAction action(nullptr);
    auto first = std::make_unique<QPushButton>();
    mirrorButton(&action, first.get());
    first.reset();
    action.trigger();

    QPushButton second;
    QSignalSpy clicks(&second, &QAbstractButton::clicked);
    mirrorButton(&action, &second);
    action.trigger();
    EXPECT_EQ(clicks.count(), 1);
}
