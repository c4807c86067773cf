// Whether the camera holds the colour table being edited, shown in its
// label beside Flash LUT. The window knows the camera's table only from
// this connection: after a Flash LUT or a complete Read LUT it is known,
// before that (and after the port closes) it is not. Every change of the
// table being edited is compared with the camera's, byte for byte, so an
// undo back to the flashed table shows it as the camera's again.
#pragma once

#include "camera_types.h"

#include <QByteArray>
#include <QObject>

class QLabel;

class CameraTableState : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Same, Different };

    CameraTableState(QLabel* label, QObject* parent = nullptr);

    // The camera now holds this table: it was flashed whole, or read whole.
    void cameraHolds(const QByteArray& table);
    // What the camera holds is no longer known: the port opened or closed,
    // or a flash stopped part-way.
    void forget();
    // The table being edited, after any change of it.
    void compareWith(const unsigned char* table);

    State state() const { return state_; }

private:
    void show();

    QLabel* label_;
    QByteArray camera_;  // the camera's table; empty while unknown
    State state_ = State::Unknown;
};
