// The serial port list. Opening the list first announces itself through
// gotFocus(), so the window can refill the list before it is shown.
//
// The refill may run elsewhere (a scan in another thread) and end after
// the announcement. A receiver that starts such a refill calls
// awaitRefill(); the list then opens only once refillDone() says the new
// items are in, so it opens sized for all of them instead of empty, or one
// row high over the items that were there before.
#pragma once

#include <QComboBox>

class PortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PortComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    // Called by a receiver of gotFocus() that refills the list later.
    void awaitRefill();
    // The refill is over (whether or not it changed the items): a list
    // that was asked for opens now, if the list is on.
    void refillDone();
    // An opening of the list waits for a refill.
    bool popupPending() const { return popupPending_; }

signals:
    void gotFocus();

private:
    bool refilling_ = false;
    bool popupPending_ = false;
};
