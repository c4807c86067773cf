#include "portcombobox.h"

PortComboBox::PortComboBox(QWidget* parent) : QComboBox(parent) {}

void PortComboBox::showPopup()
{
    // Emitted before the list opens, so a receiver can replace the items.
    emit gotFocus();
    QComboBox::showPopup();
}
