// The serial port list. Opening the list first announces itself through
// gotFocus(), so the window can refill the list before it is shown.
#pragma once

#include <QComboBox>

class PortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PortComboBox(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    void gotFocus();
};
