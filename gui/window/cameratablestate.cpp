#include "cameratablestate.h"

#include <QLabel>

#include <algorithm>
#include <cstring>

CameraTableState::CameraTableState(QLabel* label, QObject* parent) : QObject(parent), label_(label)
{
    // The label keeps the room of its longest text, so that the controls
    // beside it stay where they are when the state changes.
    int widest = 0;
    for (const State state : {State::Unknown, State::Same, State::Different}) {
        state_ = state;
        show();
        widest = std::max(widest, label_->sizeHint().width());
    }
    label_->setMinimumWidth(widest);
    state_ = State::Unknown;
    show();
}

void CameraTableState::cameraHolds(const QByteArray& table)
{
    camera_ = table;
    state_ = State::Same;
    show();
}

void CameraTableState::forget()
{
    camera_.clear();
    state_ = State::Unknown;
    show();
}

void CameraTableState::compareWith(const unsigned char* table)
{
    if (camera_.size() != LUT_SIZE)
        return;
    const State now = std::memcmp(camera_.constData(), table, LUT_SIZE) == 0 ? State::Same : State::Different;
    if (now == state_)
        return;
    state_ = now;
    show();
}

void CameraTableState::show()
{
    switch (state_) {
    case State::Unknown:
        label_->setText(tr("Camera: unknown table"));
        label_->setToolTip(tr("Which colour table the camera holds is not known on this connection: "
                              "Flash LUT or Read LUT makes it known."));
        break;
    case State::Same:
        label_->setText(tr("Camera: this table"));
        label_->setToolTip(tr("The camera holds the colour table being edited, as flashed or read "
                              "on this connection."));
        break;
    case State::Different:
        label_->setText(tr("Camera: other table"));
        label_->setToolTip(tr("The colour table being edited differs from the one the camera holds: "
                              "Flash LUT to send it."));
        break;
    }
}
