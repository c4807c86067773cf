#include "portcombobox.h"

PortComboBox::PortComboBox(QWidget* parent) : QComboBox(parent) {}

void PortComboBox::showPopup()
{
    // Emitted before the list opens, so a receiver can replace the items.
    refilling_ = false;
    emit gotFocus();
    if (refilling_) {
        popupPending_ = true;
        return;
    }
    QComboBox::showPopup();
}

void PortComboBox::hidePopup()
{
    popupPending_ = false;
    QComboBox::hidePopup();
}

void PortComboBox::awaitRefill()
{
    refilling_ = true;
}

// The base class sizes the list for the items it holds when it opens, so
// it opens only now that they are in.
void PortComboBox::refillDone()
{
    refilling_ = false;
    if (!popupPending_)
        return;
    popupPending_ = false;
    if (isEnabled() && isVisible())
        QComboBox::showPopup();
}

// The user went elsewhere while the list was being refilled: it stays
// closed.
void PortComboBox::focusOutEvent(QFocusEvent* event)
{
    popupPending_ = false;
    QComboBox::focusOutEvent(event);
}
