#include "portcombobox.h"

#include <QMetaObject>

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
// it opens only now that they are in. Whoever refilled it may have kept the
// list off meanwhile and turn it on once this returns, hence one turn of
// the event loop later; a list still off then (the user went on to Connect)
// stays closed.
void PortComboBox::refillDone()
{
    refilling_ = false;
    if (!popupPending_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!popupPending_)
                return;
            popupPending_ = false;
            if (isEnabled() && isVisible())
                QComboBox::showPopup();
        },
        Qt::QueuedConnection);
}
