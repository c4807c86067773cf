#include "buttonaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPointer>

namespace {
// Buttons have no signal for being enabled or disabled, also through a
// parent (a group box, a tab page): the change arrives as an event.
class EnabledFollower : public QObject {
public:
    EnabledFollower(QAction* action, QAbstractButton* button) : QObject(action), action_(action)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            action_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QAction* action_;  // the parent, so it outlives the follower
};
}  // namespace

void mirrorButton(QAction* action, QAbstractButton* button)
{
    action->setCheckable(button->isCheckable());
    action->setChecked(button->isChecked());
    action->setEnabled(button->isEnabled());
    new EnabledFollower(action, button);
    QObject::connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    // Choosing a checkable entry has already flipped its check mark; the
    // button decides, as its slot may refuse the change (a port that does
    // not open leaves Connect unchecked) without telling anyone.
    QPointer<QAbstractButton> guarded(button);
    QObject::connect(action, &QAction::triggered, button, [action, guarded] {
        if (!guarded)
            return;
        guarded->click();
        if (guarded)
            action->setChecked(guarded->isChecked());
    });
}
